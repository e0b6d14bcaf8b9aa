import QtQuick
import QtQuick.Controls
import MireloUi

// A vertical volume slider (0–100 %) with the value above it and the mute
// toggle below it.
Popup {
    id: popup

    property PlaylistManager player: null

    width: 56
    height: 210
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgCard
        border.width: 1
        border.color: AppTheme.borderDefault
    }

    Column {
        anchors.fill: parent
        spacing: 4

        Text {
            objectName: "volumeValue"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: popup.player ? popup.player.volume + "%" : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            color: AppTheme.textMuted
        }

        Slider {
            id: slider
            objectName: "volumeSlider"
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height - 2 * 28
            width: 28
            orientation: Qt.Vertical
            from: 0
            to: 100
            stepSize: 1
            value: popup.player ? popup.player.volume : 0
            opacity: popup.player && popup.player.muted ? 0.5 : 1.0
            onMoved: {
                if (popup.player)
                    popup.player.setVolume(Math.round(value))
            }
            Accessible.name: qsTr("音量")
            ToolTip.visible: hovered || pressed
            ToolTip.delay: 500
            ToolTip.text: qsTr("音量 %1%").arg(Math.round(value))

            background: Rectangle {
                x: slider.leftPadding + (slider.availableWidth - width) / 2
                y: slider.topPadding
                width: 4
                height: slider.availableHeight
                radius: width / 2
                color: AppTheme.progressTrack

                Rectangle {
                    width: parent.width
                    height: (1 - slider.visualPosition) * parent.height
                    anchors.bottom: parent.bottom
                    radius: width / 2
                    color: AppTheme.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + (slider.availableWidth - width) / 2
                y: slider.topPadding + slider.visualPosition * (slider.availableHeight - height)
                width: 12
                height: 12
                radius: height / 2
                color: AppTheme.progressDot
            }
        }

        Rectangle {
            id: muteButton
            objectName: "volumeMute"
            readonly property bool muted: popup.player !== null && popup.player.muted

            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            radius: height / 2
            color: muteArea.containsMouse ? AppTheme.iconButtonHover : "transparent"
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: muted
            Accessible.name: muted ? qsTr("取消静音") : qsTr("静音")
            Accessible.onPressAction: popup.player.setMuted(!muted)
            ToolTip.visible: muteArea.containsMouse
            ToolTip.delay: 500
            ToolTip.text: muted ? qsTr("取消静音") : qsTr("静音")

            TintedIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                source: muteButton.muted ? "qrc:/image/jingyin.png" : "qrc:/image/shenying.png"
                color: muteButton.muted ? AppTheme.accent : AppTheme.textMuted
            }

            MouseArea {
                id: muteArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (popup.player)
                        popup.player.setMuted(!muteButton.muted)
                }
            }
        }
    }
}
