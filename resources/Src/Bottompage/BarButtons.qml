import QtQuick
import MireloUi
import "../ToolWindow/Shortcuts.js" as Shortcuts

// Previous, play/pause and next of the player bar. In together mode the
// previous button is dimmed and does nothing.
Row {
    id: buttons

    property bool paused: true
    property bool together: false

    readonly property bool focused: previousButton.activeFocus || playButton.activeFocus
                                    || nextButton.activeFocus

    signal previousClicked
    signal playClicked
    signal nextClicked

    spacing: 16

    function focusPlay() {
        playButton.forceActiveFocus(Qt.TabFocusReason)
    }

    BarRoundButton {
        id: previousButton
        objectName: "barPrevious"
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/image/upplay.png"
        toolTip: buttons.together ? qsTr("一起听时不能回到上一首") : qsTr("上一首")
        shortcut: buttons.together ? "" : Shortcuts.label(Shortcuts.previous)
        inert: buttons.together
        opacity: buttons.together ? 0.3 : 1.0
        onClicked: {
            if (!buttons.together)
                buttons.previousClicked()
        }

        Behavior on opacity {
            NumberAnimation {
                duration: AppTheme.animFast
            }
        }
    }

    CircleIconButton {
        id: playButton
        objectName: "barPlay"
        width: 54
        height: 54
        anchors.verticalCenter: parent.verticalCenter
        iconSize: 22
        iconSource: buttons.paused ? "qrc:/image/play.png" : "qrc:/image/paused.png"
        toolTip: buttons.paused ? qsTr("播放") : qsTr("暂停")
        shortcut: Shortcuts.label(Shortcuts.playPause)
        scale: hovered ? 1.05 : 1.0

        Behavior on scale {
            NumberAnimation {
                duration: 100
            }
        }

        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: AppTheme.accentGlow
            }

            Rectangle {
                anchors.centerIn: parent
                width: 48
                height: 48
                radius: width / 2
                color: playButton.hovered ? AppTheme.accentFillHover : AppTheme.accentFill
                border.width: playButton.visualFocus ? AppTheme.focusRingWidth : 0
                border.color: AppTheme.textOnAccent

                Behavior on color {
                    ColorAnimation {
                        duration: AppTheme.animFast
                    }
                }
            }
        }

        onClicked: buttons.playClicked()
    }

    BarRoundButton {
        id: nextButton
        objectName: "barNext"
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/image/nextplay.png"
        toolTip: qsTr("下一首")
        shortcut: Shortcuts.label(Shortcuts.next)
        hoverScale: 1.1
        onClicked: buttons.nextClicked()
    }
}
