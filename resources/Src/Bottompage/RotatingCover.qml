import QtQuick
import "../ToolWindow/Shaped.js" as Shaped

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
    // turn looks the same and costs far fewer frames. With `followsTick` the
    // steps come with each change of `tick` (the player's position, which
    // redraws the window anyway); otherwise every `stepMs`.
    property int stepMs: 40
    property bool followsTick: false
    property real tick: 0
    property real _lastStep: 0

    function _step() {
        const now = Date.now()
        const elapsed = _lastStep > 0 ? Math.min(now - _lastStep, 4 * stepMs) : 0
        _lastStep = now
        disc.rotation = (disc.rotation + 360 * elapsed / turnMs) % 360
    }

    onSpinningChanged: _lastStep = 0
    onTickChanged: {
        if (spinning && followsTick && turnMs > 0)
            _step()
    }

    Item {
        id: disc
        anchors.fill: parent

        Image {
            id: picture
            anchors.fill: parent
            source: Shaped.circle(cover.source)
            asynchronous: true
            cache: true
            smooth: cover.smoothScaling
            mipmap: cover.smoothScaling
            sourceSize.width: cover.decodeSize
            sourceSize.height: cover.decodeSize
        }
    }

    Timer {
        id: spin
        objectName: "coverSpinTimer"
        interval: cover.stepMs
        repeat: true
        running: cover.spinning && cover.turnMs > 0 && !cover.followsTick
        onTriggered: cover._step()
    }
}
