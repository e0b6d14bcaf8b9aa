import QtQuick
import MireloUi
import "../ToolWindow/Shaped.js" as Shaped

// The turning cover with a soft glow in the cover's colour behind it.
Item {
    id: disc

    property url source
    property color accent: "#FF6B6B"
    property bool spinning: false
    property real tick: 0
    readonly property real angle: cover.angle

    width: 340
    height: 340

    Image {
        objectName: "playingGlow"
        anchors.centerIn: parent
        width: 500
        height: 500
        source: Shaped.glow(disc.accent)
        sourceSize.width: width
        sourceSize.height: height
    }

    RotatingCover {
        id: cover
        objectName: "playingCover"
        anchors.fill: parent
        source: disc.source
        spinning: disc.spinning
        tick: disc.tick
        turnMs: 15000
        decodeSize: 680
    }
}
