import QtQuick
import MireloUi

// A round button of the player bar: the program's icon button, a little
// larger, optionally growing while hovered.
CircleIconButton {
    id: button

    property real hoverScale: 1.0

    implicitWidth: 36
    implicitHeight: 36
    iconSize: 20
    scale: hovered && !inert ? hoverScale : 1.0

    Behavior on scale {
        NumberAnimation {
            duration: 100
            easing.type: Easing.OutCubic
        }
    }
}
