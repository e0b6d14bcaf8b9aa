import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// A round action button of a song row (queue and recently-played pages).
// Dark theme: a light fill on hover and the given icon colours; light theme:
// pink fills and accent icons.
Rectangle {
    id: button

    property url iconSource
    property int iconSize: 14
    property color idleIconColor: "#FFFFFF"
    property color hoverIconColor: idleIconColor
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    readonly property color darkIdle: Qt.rgba(AppTheme.iconButtonHover.r, AppTheme.iconButtonHover.g,
                                               AppTheme.iconButtonHover.b, 0)

    width: 30
    height: 30
    radius: width / 2
    color: AppTheme.isDark ? (hovered ? AppTheme.iconButtonHover : darkIdle) : (hovered ? "#FFCCCC" : "#FFD8D8")

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }

    TintedIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.iconSource
        color: !AppTheme.isDark ? AppTheme.accent : (button.hovered ? button.hoverIconColor : button.idleIconColor)
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
