import QtQuick
import MireloUi

// The player bar's progress track: downloaded part, played part and knob.
// Dragging shows the new position and seeks on release; in together mode
// the room owns the position and presses do nothing.
Item {
    id: track

    property real percent: 0
    property real downloadProgress: 1.0
    property bool together: false

    property bool dragging: false
    property real dragWidth: 0
    readonly property bool active: input.containsMouse || dragging
    readonly property real playedWidth: dragging ? dragWidth : width * Math.max(0, Math.min(1, percent))

    signal seekRequested(real fraction)

    readonly property color trackColor: AppTheme.isDark ? "#1AFFFFFF" : "#1A000000"
    readonly property color downloadedColor: AppTheme.isDark ? "#30FFFFFF" : "#20FF8A80"
    readonly property color playedStart: AppTheme.isDark ? "#B0FFFFFF" : AppTheme.accent
    readonly property color playedEnd: AppTheme.isDark ? "#FFFFFFFF" : AppTheme.accentHover
    readonly property color knobColor: AppTheme.isDark ? "#FFFFFF" : AppTheme.accent
    readonly property color haloColor: AppTheme.isDark ? "#33FFFFFF" : "#20FF8A80"

    function _fractionAt(x) {
        return width > 0 ? Math.max(0, Math.min(1, x / width)) : 0
    }

    implicitHeight: 20

    Rectangle {
        id: rail
        objectName: "barTrack"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: track.active ? 4 : 2
        radius: height / 2
        color: track.trackColor

        Behavior on height {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }

        Rectangle {
            objectName: "barDownloaded"
            height: parent.height
            radius: parent.radius
            width: parent.width * Math.max(0, Math.min(1, track.downloadProgress))
            visible: track.downloadProgress < 1.0
            color: track.downloadedColor
        }

        Rectangle {
            objectName: "barPlayed"
            height: parent.height
            radius: parent.radius
            width: track.playedWidth
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: track.playedStart
                }
                GradientStop {
                    position: 1
                    color: track.playedEnd
                }
            }
        }
    }

    Item {
        objectName: "barKnob"
        width: 20
        height: 20
        x: track.playedWidth - width / 2
        anchors.verticalCenter: parent.verticalCenter
        opacity: track.active ? 1 : 0
        scale: track.active ? 1 : 0.5
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 180
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: 180
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: track.haloColor
        }
        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: width / 2
            color: track.knobColor
        }
    }

    MouseArea {
        id: input
        objectName: "barProgressInput"
        Accessible.role: Accessible.Slider
        Accessible.name: qsTr("播放进度")
        x: -8
        y: rail.y - 14
        width: parent.width + 16
        height: rail.height + 28
        hoverEnabled: true
        cursorShape: track.together ? Qt.ArrowCursor : Qt.PointingHandCursor
        onPressed: mouse => {
            if (track.together)
                return
            track.dragWidth = track.width * track._fractionAt(mouse.x - 8)
            track.dragging = true
        }
        onPositionChanged: mouse => {
            if (track.dragging)
                track.dragWidth = track.width * track._fractionAt(mouse.x - 8)
        }
        onReleased: mouse => {
            if (!track.dragging)
                return
            track.dragWidth = track.width * track._fractionAt(mouse.x - 8)
            track.dragging = false
            track.seekRequested(track.width > 0 ? track.dragWidth / track.width : 0)
        }
        onCanceled: track.dragging = false
    }
}
