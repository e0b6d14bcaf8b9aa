import QtQuick

// The centre of the player bar: the lyric line while playing, the playback
// buttons while paused or hovered. Leaving while playing keeps the buttons
// for a moment.
Item {
    id: centre

    property bool paused: true
    property bool together: false
    property string lyricText
    property int charIndex: -1
    property real charProgress: 0
    property int charCount: 0

    property bool hovered: false
    // Reached with Tab while the lyric line shows: the buttons come forward.
    property bool keyboardShown: false
    readonly property bool showControls: paused || hovered || keyboardShown || buttons.focused
    readonly property int keepButtonsMs: 1500

    signal previousClicked
    signal playClicked
    signal nextClicked

    width: 260
    activeFocusOnTab: !showControls
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("播放控制")

    onActiveFocusChanged: {
        if (activeFocus) {
            keyboardShown = true
            buttons.focusPlay()
        }
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered) {
                leaveTimer.stop()
                centre.hovered = true
            } else if (centre.paused) {
                centre.hovered = false
            } else {
                leaveTimer.restart()
            }
        }
    }

    Timer {
        id: leaveTimer
        objectName: "barLeaveTimer"
        interval: centre.keepButtonsMs
        onTriggered: centre.hovered = hover.hovered
    }

    BarLyric {
        objectName: "barLyricLayer"
        anchors.fill: parent
        text: centre.lyricText
        charIndex: centre.charIndex
        charProgress: centre.charProgress
        charCount: centre.charCount
        opacity: centre.showControls ? 0 : 1
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 300
                easing.type: Easing.OutCubic
            }
        }
    }

    BarButtons {
        id: buttons
        objectName: "barButtons"
        anchors.centerIn: parent
        paused: centre.paused
        together: centre.together
        opacity: centre.showControls ? 1 : 0
        visible: opacity > 0 || centre.keyboardShown
        onPreviousClicked: centre.previousClicked()
        onPlayClicked: centre.playClicked()
        onNextClicked: centre.nextClicked()
        onFocusedChanged: {
            if (!focused)
                centre.keyboardShown = false
        }

        Behavior on opacity {
            NumberAnimation {
                duration: 300
                easing.type: Easing.OutCubic
            }
        }
    }
}
