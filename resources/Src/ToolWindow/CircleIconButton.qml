import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MireloUi

// The program's icon button: one tinted icon on a round fill that fades in
// while hovered or focused by the keyboard. Its name is the tooltip and the
// accessible name; a shortcut, when it has one, is shown beside the name.
T.AbstractButton {
    id: button

    property url iconSource
    property int iconSize: 14
    property color iconColor: AppTheme.iconDefault
    property color hoverColor: AppTheme.iconButtonHover
    property color idleColor: Qt.rgba(hoverColor.r, hoverColor.g, hoverColor.b, 0)
    property string toolTip
    property string shortcut
    // Shown but not acting (for example while a room decides).
    property bool inert: false

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    // A click leaves the keyboard focus where it was, so Space stays play/pause.
    focusPolicy: Qt.TabFocus

    Accessible.name: toolTip
    Accessible.onPressAction: button.clicked()
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Space)
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.delay: AppTheme.toolTipDelay
    ToolTip.text: shortcut === "" ? toolTip : toolTip + "  " + shortcut

    HoverHandler {
        cursorShape: button.inert ? Qt.ArrowCursor : Qt.PointingHandCursor
    }

    background: Rectangle {
        radius: width / 2
        color: button.hovered || button.visualFocus ? button.hoverColor : button.idleColor
        border.width: button.visualFocus ? AppTheme.focusRingWidth : 0
        border.color: AppTheme.borderFocus

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }
    }

    contentItem: Item {
        TintedIcon {
            anchors.centerIn: parent
            source: button.iconSource
            width: button.iconSize
            height: button.iconSize
            color: button.iconColor
        }
    }
}
