import QtQuick

// Covers the window below every control: a press that moves more than a few
// pixels drags the window, a press and release in place is a click on blank
// space.
MouseArea {
    id: area

    readonly property int dragThreshold: 5
    property point _pressPos
    property bool _dragged: false

    signal dragStarted
    signal blankClicked

    onPressed: mouse => {
        _pressPos = Qt.point(mouse.x, mouse.y)
        _dragged = false
    }
    onPositionChanged: mouse => {
        if (_dragged)
            return
        if (Math.abs(mouse.x - _pressPos.x) > dragThreshold || Math.abs(mouse.y - _pressPos.y) > dragThreshold) {
            _dragged = true
            dragStarted()
        }
    }
    onReleased: {
        if (!_dragged)
            blankClicked()
    }
}
