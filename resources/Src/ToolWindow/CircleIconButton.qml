import QtQuick
import "../BasicConfig"

// A round button holding one tinted icon; its fill fades in while hovered.
Rectangle {
    id: button

    property alias iconSource: icon.source
    property int iconSize: 14
    property color iconColor: AppTheme.iconDefault
    property color hoverColor: AppTheme.iconButtonHover
    property color idleColor: Qt.rgba(hoverColor.r, hoverColor.g, hoverColor.b, 0)
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    implicitWidth: 28
    implicitHeight: 28
    radius: width / 2
    color: mouseArea.containsMouse ? hoverColor : idleColor

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }

    TintedIcon {
        id: icon
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        color: button.iconColor
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
