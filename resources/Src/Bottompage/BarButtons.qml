import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// Previous, play/pause and next of the player bar. In together mode the
// previous button is dimmed and does nothing.
Row {
    id: buttons

    property bool paused: true
    property bool together: false

    signal previousClicked
    signal playClicked
    signal nextClicked

    spacing: 16

    BarRoundButton {
        objectName: "barPrevious"
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/image/upplay.png"
        inert: buttons.together
        opacity: buttons.together ? 0.3 : 1.0
        onClicked: {
            if (!buttons.together)
                buttons.previousClicked()
        }

        Behavior on opacity {
            NumberAnimation {
                duration: AppTheme.animFast
            }
        }
    }

    Item {
        objectName: "barPlay"
        width: 54
        height: 54
        anchors.verticalCenter: parent.verticalCenter
        scale: playArea.containsMouse ? 1.05 : 1.0

        Behavior on scale {
            NumberAnimation {
                duration: 100
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: AppTheme.accentGlow
        }

        Rectangle {
            anchors.centerIn: parent
            width: 48
            height: 48
            radius: width / 2
            color: playArea.containsMouse ? AppTheme.accentHover : AppTheme.accent

            Behavior on color {
                ColorAnimation {
                    duration: AppTheme.animFast
                }
            }
        }

        TintedIcon {
            objectName: "barPlayIcon"
            anchors.centerIn: parent
            width: 22
            height: 22
            source: buttons.paused ? "qrc:/image/play.png" : "qrc:/image/paused.png"
            color: AppTheme.iconDefault
        }

        MouseArea {
            id: playArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: buttons.playClicked()
        }
    }

    BarRoundButton {
        objectName: "barNext"
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/image/nextplay.png"
        hoverScale: 1.1
        onClicked: buttons.nextClicked()
    }
}
