import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// A round button of the player bar: a tinted icon on a fill that appears
// while hovered, optionally growing a little.
Rectangle {
    id: button

    property url iconSource
    property int iconSize: 20
    property color iconColor: AppTheme.iconDefault
    property color hoverColor: AppTheme.iconButtonHover
    property real hoverScale: 1.0
    property bool inert: false
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    width: 36
    height: 36
    radius: width / 2
    color: hovered ? hoverColor : Qt.rgba(hoverColor.r, hoverColor.g, hoverColor.b, 0)
    scale: hovered && !inert ? hoverScale : 1.0

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }
    Behavior on scale {
        NumberAnimation {
            duration: 100
            easing.type: Easing.OutCubic
        }
    }

    TintedIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.iconSource
        color: button.iconColor
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.inert ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
