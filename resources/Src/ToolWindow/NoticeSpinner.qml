import QtQuick
import MireloUi

// The waiting sign of the notice window: a turning half ring around a
// pulsing dot.
Item {
    id: spinner

    property bool running: false
    readonly property real ringWidth: 2.5

    width: 32
    height: 32

    Item {
        id: rings
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: spinner.ringWidth
            border.color: AppTheme.progressTrack
        }

        // Only the left half of the accent ring shows through this clip.
        Item {
            width: parent.width / 2
            height: parent.height
            clip: true

            Rectangle {
                width: rings.width
                height: rings.height
                radius: width / 2
                color: "transparent"
                border.width: spinner.ringWidth
                border.color: AppTheme.accent
            }
        }

        RotationAnimator on rotation {
            running: spinner.running
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 5
        height: 5
        radius: width / 2
        color: AppTheme.accent

        SequentialAnimation on opacity {
            running: spinner.running
            loops: Animation.Infinite
            NumberAnimation {
                from: 1
                to: 0.3
                duration: 400
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                from: 0.3
                to: 1
                duration: 400
                easing.type: Easing.InOutSine
            }
        }
    }
}
