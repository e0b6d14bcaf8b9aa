import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MireloUi

// "播放全部" of every song list: the play icon and the text on the accent
// fill; half transparent while there is nothing to play.
T.AbstractButton {
    id: button

    property string toolTip

    implicitWidth: 104
    implicitHeight: 34
    text: qsTr("播放全部")
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1.0 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.delay: AppTheme.toolTipDelay
    ToolTip.text: toolTip

    HoverHandler {
        cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    background: Rectangle {
        radius: height / 2
        color: button.hovered && button.enabled ? AppTheme.accentFillHover : AppTheme.accentFill
        border.width: button.visualFocus ? AppTheme.focusRingWidth : 0
        border.color: AppTheme.borderFocus

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: AppTheme.spacingTiny + 2

            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: "qrc:/image/play.png"
                color: AppTheme.textOnAccent
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                color: AppTheme.textOnAccent
            }
        }
    }
}
