import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// Previous, play/pause and next; position, progress bar and length; and
// the speed, volume, lyric and list marks on the right. In together mode
// previous and seeking are off, as on the player bar.
Item {
    id: controls

    property bool paused: true
    property bool together: false
    property string position: "00:00"
    property string length: "00:00"
    property alias percent: progress.percent
    property alias downloadProgress: progress.downloadProgress

    signal previousClicked
    signal playClicked
    signal nextClicked
    signal seekRequested(real fraction)

    height: 50

    Row {
        id: leftGroup
        anchors.verticalCenter: parent.verticalCenter
        spacing: 25

        PlayingHoverIcon {
            objectName: "playingPrevious"
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/image/upplay.png"
            inert: controls.together
            onClicked: controls.previousClicked()
        }

        Rectangle {
            objectName: "playingPlay"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: width / 2
            color: "#FFFFFF"
            scale: playArea.pressed ? 0.95 : 1.0

            TintedIcon {
                objectName: "playingPlayIcon"
                anchors.centerIn: parent
                width: 20
                height: 20
                source: controls.paused ? "qrc:/image/play.png" : "qrc:/image/paused.png"
                color: "#333333"
            }

            MouseArea {
                id: playArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: controls.playClicked()
            }
        }

        PlayingHoverIcon {
            objectName: "playingNext"
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/image/nextplay.png"
            onClicked: controls.nextClicked()
        }
    }

    Row {
        id: rightGroup
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 20

        component HoverText: Text {
            readonly property bool hovered: area.containsMouse

            anchors.verticalCenter: parent.verticalCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: "#FFFFFF"
            opacity: hovered ? 1.0 : 0.7

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
            }
        }

        HoverText {
            text: "1.0x"
        }
        PlayingHoverIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            source: "qrc:/image/shenying.png"
        }
        HoverText {
            text: "词"
        }
        PlayingHoverIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            source: "qrc:/image/liebiao.png"
        }
    }

    Row {
        anchors.left: leftGroup.right
        anchors.leftMargin: 20
        anchors.right: rightGroup.left
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.spacingMedium

        Text {
            id: positionText
            objectName: "playingPosition"
            anchors.verticalCenter: parent.verticalCenter
            text: controls.position
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: "#AAAAAA"
        }

        PlayingProgressBar {
            id: progress
            objectName: "playingProgress"
            together: controls.together
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - positionText.width - lengthText.width - 2 * parent.spacing
            onSeekRequested: fraction => controls.seekRequested(fraction)
        }

        Text {
            id: lengthText
            objectName: "playingDuration"
            anchors.verticalCenter: parent.verticalCenter
            text: controls.length
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: "#AAAAAA"
        }
    }
}
