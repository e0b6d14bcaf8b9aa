import QtQuick
import "../ToolWindow"

// A white icon that brightens while hovered; `clicked` when tapped.
Item {
    id: icon

    property url source
    property int size: 24
    property color hoverColor: "#FFFFFF"
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    width: size
    height: size
    opacity: hovered ? 1.0 : 0.7

    TintedIcon {
        anchors.fill: parent
        source: icon.source
        color: icon.hovered ? icon.hoverColor : "#FFFFFF"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: icon.clicked()
    }
}
