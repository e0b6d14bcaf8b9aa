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

    // The turn advances with each change of `tick` (the player's position,
    // which redraws the window anyway) rather than on its own clock: a slow
    // turn looks the same and costs no frames of its own. A late tick turns
    // it by at most `maxStepMs`.
    property real tick: 0
    readonly property int maxStepMs: 160
    property real _lastStep: 0

    onSpinningChanged: _lastStep = 0
    onTickChanged: {
        if (!spinning || turnMs <= 0)
            return
        const now = Date.now()
        const elapsed = _lastStep > 0 ? Math.min(now - _lastStep, maxStepMs) : 0
        _lastStep = now
        disc.rotation = (disc.rotation + 360 * elapsed / turnMs) % 360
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
}
