import QtQuick
import Qt5Compat.GraphicalEffects
import "../Bottompage"

// The turning cover with a soft glow in the cover's colour behind it.
Item {
    id: disc

    property url source
    property color accent: "#FF6B6B"
    property bool spinning: false
    readonly property real angle: cover.angle

    width: 340
    height: 340

    // Outer to inner: alpha, blurred square, blur radius.
    readonly property var glowLayers: [[0.06, 500, 80], [0.10, 455, 62], [0.15, 415, 48], [0.22, 385, 35], [0.32, 360, 24], [0.45, 345, 14]]

    Item {
        id: glow
        objectName: "playingGlow"
        anchors.centerIn: parent
        width: 500
        height: 500
        // Drawn once per colour, then reused as one picture.
        layer.enabled: true

        Repeater {
            model: disc.glowLayers

            Item {
                id: glowLayer

                required property var modelData

                anchors.centerIn: parent
                width: modelData[1]
                height: modelData[1]

                Rectangle {
                    id: circle
                    anchors.centerIn: parent
                    width: disc.width
                    height: disc.height
                    radius: width / 2
                    color: Qt.rgba(disc.accent.r, disc.accent.g, disc.accent.b, glowLayer.modelData[0])
                    visible: false
                }

                ShaderEffectSource {
                    id: circleSource
                    anchors.fill: parent
                    sourceItem: circle
                    sourceRect: Qt.rect(-(glowLayer.width - disc.width) / 2, -(glowLayer.height - disc.height) / 2,
                                        glowLayer.width, glowLayer.height)
                    visible: false
                }

                FastBlur {
                    anchors.fill: parent
                    source: circleSource
                    radius: glowLayer.modelData[2]
                }
            }
        }
    }

    RotatingCover {
        id: cover
        objectName: "playingCover"
        anchors.fill: parent
        source: disc.source
        spinning: disc.spinning
        turnMs: 15000
        decodeSize: 680
    }
}
