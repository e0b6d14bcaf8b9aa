import QtQuick

// The now-playing progress bar: downloaded part, played part and thumb.
// Dragging moves the thumb only; the song seeks on release. In together mode
// the bar only shows the position.
Item {
    id: bar

    property real percent: 0
    property real downloadProgress: 1.0
    property bool together: false
    property bool dragging: false
    property real dragWidth: 0
    readonly property real playedWidth: dragging ? dragWidth : width * Math.max(0, Math.min(1, percent))

    signal seekRequested(real fraction)

    function _widthAt(x) {
        return width > 0 ? width * Math.max(0, Math.min(1, x / width)) : 0
    }

    height: 4

    Rectangle {
        id: rail
        objectName: "playingTrack"
        anchors.fill: parent
        radius: height / 2
        color: "#3A3A4A"
        border.width: input.containsMouse ? 1 : 0
        border.color: "#80FFFFFF"

        Rectangle {
            objectName: "playingDownloaded"
            height: parent.height
            radius: parent.radius
            width: bar.width * Math.max(0, Math.min(1, bar.downloadProgress))
            visible: bar.downloadProgress < 1.0
            color: "#5A5A6A"
        }
        Rectangle {
            objectName: "playingPlayed"
            height: parent.height
            radius: parent.radius
            width: bar.playedWidth
            color: "#FFFFFF"
        }
    }

    Rectangle {
        objectName: "playingThumb"
        width: 12
        height: 12
        radius: width / 2
        x: bar.playedWidth - width / 2
        anchors.verticalCenter: parent.verticalCenter
        color: "#FFFFFF"
    }

    MouseArea {
        id: input
        objectName: "playingProgressInput"
        Accessible.role: Accessible.Slider
        Accessible.name: qsTr("播放进度")
        x: -8
        y: -12
        width: parent.width + 16
        height: parent.height + 24
        hoverEnabled: true
        cursorShape: bar.together ? Qt.ArrowCursor : Qt.PointingHandCursor
        onPressed: mouse => {
            if (bar.together)
                return
            bar.dragWidth = bar._widthAt(mouse.x - 8)
            bar.dragging = true
        }
        onPositionChanged: mouse => {
            if (bar.dragging)
                bar.dragWidth = bar._widthAt(mouse.x - 8)
        }
        onReleased: mouse => {
            if (!bar.dragging)
                return
            bar.dragWidth = bar._widthAt(mouse.x - 8)
            bar.dragging = false
            bar.seekRequested(bar.width > 0 ? bar.dragWidth / bar.width : 0)
        }
        onCanceled: bar.dragging = false
    }
}
