import QtQuick
import Qt5Compat.GraphicalEffects

// A round cover picture that turns clockwise while `spinning`. Stopping
// keeps the angle; spinning again continues from there.
Item {
    id: cover

    property url source
    property bool spinning: false
    property int turnMs: 20000
    property int decodeSize: 130
    property bool smoothScaling: true
    readonly property real angle: disc.rotation

    // The turn advances in steps rather than on every display frame: a slow
    // turn looks the same, and each step redraws the whole window, which a
    // software renderer pays for in full.
    property int stepMs: 40

    Item {
        id: disc
        anchors.fill: parent

        Image {
            id: picture
            anchors.fill: parent
            source: cover.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            smooth: cover.smoothScaling
            mipmap: cover.smoothScaling
            sourceSize.width: cover.decodeSize
            sourceSize.height: cover.decodeSize
            // The masked picture is kept as a texture: turning it costs no
            // new masking.
            layer.enabled: true
            layer.smooth: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: picture.width
                    height: picture.height
                    radius: width / 2
                }
            }
        }
    }

    Timer {
        id: spin
        objectName: "coverSpinTimer"
        interval: cover.stepMs
        repeat: true
        running: cover.spinning && cover.turnMs > 0
        onTriggered: disc.rotation = (disc.rotation + 360 * interval / cover.turnMs) % 360
    }
}
