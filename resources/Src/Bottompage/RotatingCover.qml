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

    function _restart() {
        spin.stop()
        if (!spinning)
            return
        const from = disc.rotation % 360
        spin.from = from
        spin.to = from + 360
        spin.start()
    }

    onSpinningChanged: _restart()
    onTurnMsChanged: _restart()
    Component.onCompleted: _restart()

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

    NumberAnimation {
        id: spin
        target: disc
        property: "rotation"
        duration: cover.turnMs
        loops: Animation.Infinite
    }
}
