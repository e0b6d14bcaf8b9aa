import QtQuick
import QtQuick.Controls
import MireloUi

// A round control of the desktop lyrics: a text or a white icon, named by
// its tooltip.
Rectangle {
    id: button

    property real uiScale: 1.0
    property string label
    property real labelSize: 12
    property string iconSource
    property string toolTip
    property color normalColor: "#CC333333"
    property color hoverColor: "#EE555555"
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    Accessible.role: Accessible.Button
    Accessible.name: toolTip !== "" ? toolTip : label
    Accessible.onPressAction: button.clicked()
    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.delay: AppTheme.toolTipDelay
    ToolTip.text: toolTip

    width: 28 * uiScale
    height: 28 * uiScale
    radius: width / 2
    color: hovered ? hoverColor : normalColor

    Text {
        anchors.centerIn: parent
        visible: button.label !== ""
        text: button.label
        font.pixelSize: Math.max(1, button.labelSize * button.uiScale)
        font.bold: true
        color: "white"
    }

    TintedIcon {
        anchors.centerIn: parent
        visible: button.iconSource !== ""
        width: 12 * button.uiScale
        height: 12 * button.uiScale
        source: button.iconSource
        color: "white"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
