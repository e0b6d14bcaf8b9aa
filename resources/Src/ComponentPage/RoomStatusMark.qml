pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// The state of an own chat line: a turning arc while it is being sent, a red
// mark (click to send again) when sending failed, nothing once delivered.
Item {
    id: mark

    property bool sending: false
    property bool failed: false

    signal retryRequested

    implicitWidth: 16
    implicitHeight: 16

    Canvas {
        id: spinner
        objectName: "chatSendingMark"
        anchors.centerIn: parent
        width: 14
        height: 14
        visible: mark.sending
        property color strokeColor: AppTheme.textDim
        onStrokeColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 1.5
            ctx.strokeStyle = strokeColor
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, 5, 0, 1.5 * Math.PI)
            ctx.stroke()
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            running: spinner.visible
        }
    }

    Rectangle {
        objectName: "chatFailedMark"
        anchors.centerIn: parent
        width: 14
        height: 14
        radius: height / 2
        color: AppTheme.errorColor
        visible: mark.failed && !mark.sending

        Column {
            anchors.centerIn: parent
            spacing: 2

            Repeater {
                model: 2
                Rectangle {
                    width: 2.5
                    height: 2.5
                    radius: height / 2
                    color: AppTheme.textOnAccent
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            anchors.margins: -2
            cursorShape: Qt.PointingHandCursor
            onClicked: mark.retryRequested()
        }
    }
}
