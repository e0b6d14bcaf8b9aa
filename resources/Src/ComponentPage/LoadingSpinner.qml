import QtQuick
import MireloUi

// A small turning ring with a dot, one turn per 800 ms while visible.
Item {
    id: spinner

    readonly property int turnMs: 800
    readonly property int dotSize: 6

    implicitWidth: 18
    implicitHeight: 18

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: AppTheme.accent
    }

    Item {
        anchors.fill: parent

        Rectangle {
            x: (parent.width - width) / 2
            y: 0
            width: spinner.dotSize
            height: spinner.dotSize
            radius: spinner.dotSize / 2
            color: AppTheme.accent
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: spinner.turnMs
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
