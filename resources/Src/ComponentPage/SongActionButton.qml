import QtQuick
import MireloUi

// A round action of a song row: its icon in the row's colours, a faint fill
// while hovered or focused; the tooltip names it.
CircleIconButton {
    id: button

    property color idleIconColor: AppTheme.iconDefault
    property color hoverIconColor: AppTheme.accent

    implicitWidth: 28
    implicitHeight: 28
    iconSize: 12
    iconColor: hovered || visualFocus ? hoverIconColor : idleIconColor
    Accessible.role: Accessible.Button
}
