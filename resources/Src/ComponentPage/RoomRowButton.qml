import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// A small round action button of a queue row: a tinted picture, or a drawn
// upward arrow under a bar ("to top").
Rectangle {
    id: button

    property url iconSource
    property bool topArrow: false
    readonly property color glyphColor: hoverArea.containsMouse ? AppTheme.accent : AppTheme.iconDefault

    signal clicked

    width: 22
    height: 22
    radius: width / 2
    color: hoverArea.containsMouse ? AppTheme.iconButtonHover : "transparent"

    TintedIcon {
        anchors.centerIn: parent
        width: 13
        height: 13
        visible: !button.topArrow
        source: button.iconSource
        color: button.glyphColor
    }

    Canvas {
        id: arrow
        anchors.centerIn: parent
        width: 12
        height: 12
        visible: button.topArrow
        property color strokeColor: button.glyphColor
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = strokeColor
            ctx.lineWidth = 1.5
            ctx.lineCap = "round"
            ctx.lineJoin = "round"
            ctx.beginPath()
            ctx.moveTo(1.5, 1)
            ctx.lineTo(10.5, 1)
            ctx.moveTo(6, 11)
            ctx.lineTo(6, 4)
            ctx.moveTo(2.5, 7.5)
            ctx.lineTo(6, 4)
            ctx.lineTo(9.5, 7.5)
            ctx.stroke()
        }
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
