import QtQuick
import MireloUi

// A thin track with a short bar sliding back and forth while waiting.
Rectangle {
    id: track

    property bool running: false

    width: 220
    height: 2
    radius: height / 2
    color: AppTheme.progressTrack

    Rectangle {
        id: bar
        width: track.width * 0.3
        height: track.height
        radius: track.radius
        color: AppTheme.accent

        SequentialAnimation on x {
            running: track.running
            loops: Animation.Infinite
            NumberAnimation {
                from: 0
                to: track.width - bar.width
                duration: 700
                easing.type: Easing.InOutCubic
            }
            NumberAnimation {
                from: track.width - bar.width
                to: 0
                duration: 700
                easing.type: Easing.InOutCubic
            }
        }
    }
}
