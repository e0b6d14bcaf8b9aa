import QtQuick
import QtQuick.Controls
import MireloUi

// A round button of the now-playing page: a white-tinted icon on a fill
// that appears while hovered.
Rectangle {
    id: button

    property url iconSource
    property int iconSize: 14
    property real iconRotation: 0
    property color iconColor: "#FFFFFF"
    property color hoverIconColor: iconColor
    property color hoverColor: "#30FFFFFF"
    readonly property alias hovered: mouseArea.containsMouse

    // The name read out and shown while hovered.
    property string toolTip

    signal clicked

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.delay: AppTheme.toolTipDelay
    ToolTip.text: toolTip
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    Accessible.onPressAction: button.clicked()

    width: 28
    height: 28
    radius: width / 2
    color: hovered ? hoverColor : Qt.rgba(hoverColor.r, hoverColor.g, hoverColor.b, 0)

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }

    TintedIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        rotation: button.iconRotation
        source: button.iconSource
        color: button.hovered ? button.hoverIconColor : button.iconColor
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
