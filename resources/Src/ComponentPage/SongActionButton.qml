import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// A round per-song action: a faint fill on hover in the dark theme, a pink
// fill in the light theme; the icon colours come from the row.
Rectangle {
    id: button

    property alias iconSource: icon.source
    property int iconSize: 12
    // Icon colour in the dark theme while hovered and otherwise; the light
    // theme always draws the icon in the accent colour.
    property color darkIconColor: AppTheme.iconDefault
    property color darkIconHoverColor: darkIconColor
    readonly property alias hovered: mouseArea.containsMouse

    readonly property color lightFill: "#FFD8D8"
    readonly property color lightHoverFill: "#FFCCCC"

    signal clicked

    implicitWidth: 28
    implicitHeight: 28
    radius: width / 2
    color: AppTheme.isDark ? (hovered ? AppTheme.iconButtonHover : "transparent")
                           : (hovered ? lightHoverFill : lightFill)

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
        color: !AppTheme.isDark ? AppTheme.accent
                                : (button.hovered ? button.darkIconHoverColor : button.darkIconColor)
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
