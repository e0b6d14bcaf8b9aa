import QtQuick
import QtQuick.Controls
import MireloUi

// Previous, play/pause and next; position, progress bar and length; and
// the sleep timer, speed, volume, desktop-lyrics and queue controls on the
// right. In together mode
// previous and seeking are off, as on the player bar.
Item {
    id: controls

    property bool paused: true
    property bool together: false
    property string position: "00:00"
    property string length: "00:00"
    property alias percent: progress.percent
    property alias downloadProgress: progress.downloadProgress
    property PlaylistManager player: null
    property bool desktopLyricsShown: false
    property color accent: "#FF6B6B"
    // Where the queue popup opens from.
    readonly property Item queueAnchor: queueIcon

    signal previousClicked
    signal playClicked
    signal nextClicked
    signal seekRequested(real fraction)
    signal desktopLyricsToggled
    signal queueClicked

    height: 50

    Row {
        id: leftGroup
        anchors.verticalCenter: parent.verticalCenter
        spacing: 25

        PlayingHoverIcon {
            objectName: "playingPrevious"
            toolTip: qsTr("上一首")
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/image/upplay.png"
            inert: controls.together
            onClicked: controls.previousClicked()
        }

        Rectangle {
            objectName: "playingPlay"
            readonly property string toolTip: controls.paused ? qsTr("播放") : qsTr("暂停")
            Accessible.role: Accessible.Button
            Accessible.name: toolTip
            ToolTip.visible: playArea.containsMouse
            ToolTip.delay: AppTheme.toolTipDelay
            ToolTip.text: toolTip + "  Space"
            Accessible.onPressAction: controls.playClicked()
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
                hoverEnabled: true
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: controls.playClicked()
            }
        }

        PlayingHoverIcon {
            objectName: "playingNext"
            toolTip: qsTr("下一首")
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

        PlayingSleepTimer {
            objectName: "playingSleepTimer"
            anchors.verticalCenter: parent.verticalCenter
            timer: controls.player ? controls.player.sleepTimer : null
        }
        PlayingSpeedButton {
            objectName: "playingSpeed"
            anchors.verticalCenter: parent.verticalCenter
            player: controls.player
            together: controls.together
        }
        VolumeControl {
            objectName: "playingVolume"
            anchors.verticalCenter: parent.verticalCenter
            player: controls.player
            color: "#FFFFFF"
            opacity: hovered ? 1.0 : 0.7
        }
        Text {
            objectName: "playingLyricsToggle"
            readonly property bool hovered: lyricsArea.containsMouse

            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("词")
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: controls.desktopLyricsShown ? controls.accent : "#FFFFFF"
            opacity: hovered || controls.desktopLyricsShown ? 1.0 : 0.7
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: controls.desktopLyricsShown
            Accessible.name: qsTr("桌面歌词")
            Accessible.onPressAction: controls.desktopLyricsToggled()
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: controls.desktopLyricsShown ? qsTr("关闭桌面歌词") : qsTr("打开桌面歌词")

            MouseArea {
                id: lyricsArea
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: controls.desktopLyricsToggled()
            }
        }
        PlayingHoverIcon {
            id: queueIcon
            objectName: "playingQueueButton"
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            source: "qrc:/image/liebiao.png"
            onClicked: controls.queueClicked()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("播放列表")
            Accessible.onPressAction: controls.queueClicked()
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("播放列表")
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
