import QtQuick
import QtQuick.Window
import MireloUi
import "../ToolWindow/Shortcuts.js" as Shortcuts
import "../Bottompage/PlayerActions.js" as PlayerActions

// A small window above the others with the current song, its lyric line and
// the playback buttons. Closing it brings the main window back; where it was
// dragged to is kept for the next time.
Window {
    id: mini

    property PlaylistManager player: null
    property WebSocketClient room: null
    property LyricsConfigManager settings: null

    readonly property bool together: PlayerActions.together(player)
    readonly property bool paused: player === null || player.isPaused
    readonly property string lyric: player ? player.currlyric : ""

    signal returnRequested

    function place() {
        if (settings) {
            x = settings.miniPlayerX
            y = settings.miniPlayerY
        }
    }

    function remember() {
        if (!settings || !visible)
            return
        settings.miniPlayerX = x
        settings.miniPlayerY = y
        saveTimer.restart()
    }

    objectName: "miniPlayer"
    title: qsTr("Mirelo音乐")
    width: 320
    height: 72
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    transientParent: null
    color: "transparent"

    onXChanged: remember()
    onYChanged: remember()

    Timer {
        id: saveTimer
        interval: 500
        onTriggered: {
            if (mini.settings)
                mini.settings.saveConfig()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusMedium
        color: AppTheme.bgBottomBar
        border.width: 1
        border.color: AppTheme.borderDefault

        WindowDragArea {
            anchors.fill: parent
            onDragStarted: mini.startSystemMove()
        }

        RoundedImage {
            id: cover
            objectName: "miniPlayerCover"
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: AppTheme.radiusSmall
            source: mini.player ? mini.player.union_cover : ""
            placeholderColor: AppTheme.bgCard
        }

        Column {
            anchors.left: cover.right
            anchors.leftMargin: AppTheme.spacingSmall + 2
            anchors.right: buttons.left
            anchors.rightMargin: AppTheme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                objectName: "miniPlayerTitle"
                width: parent.width
                text: mini.player && mini.player.currentTitle !== "" ? mini.player.currentTitle : qsTr("Mirelo音乐")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                color: AppTheme.textPrimary
            }

            Text {
                objectName: "miniPlayerSinger"
                width: parent.width
                text: mini.player ? mini.player.currentsingername : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textSecondary
            }

            Text {
                objectName: "miniPlayerLyric"
                width: parent.width
                visible: text !== ""
                text: mini.lyric
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.accentText
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            CircleIconButton {
                objectName: "miniPrevious"
                iconSource: "qrc:/image/upplay.png"
                iconColor: AppTheme.textSecondary
                toolTip: qsTr("上一首")
                inert: mini.together
                opacity: mini.together ? 0.3 : 1.0
                onClicked: PlayerActions.previous(mini.player)
            }

            CircleIconButton {
                objectName: "miniPlay"
                iconSource: mini.paused ? "qrc:/image/play.png" : "qrc:/image/paused.png"
                iconColor: AppTheme.accent
                toolTip: mini.paused ? qsTr("播放") : qsTr("暂停")
                onClicked: PlayerActions.togglePlay(mini.player, mini.room)
            }

            CircleIconButton {
                objectName: "miniNext"
                iconSource: "qrc:/image/nextplay.png"
                iconColor: AppTheme.textSecondary
                toolTip: qsTr("下一首")
                onClicked: PlayerActions.next(mini.player, mini.room)
            }

            CircleIconButton {
                objectName: "miniClose"
                iconSource: "qrc:/image/close_line.png"
                iconColor: AppTheme.textMuted
                toolTip: qsTr("返回主界面")
                onClicked: mini.returnRequested()
            }
        }
    }

    Shortcut {
        sequence: Shortcuts.playPause
        onActivated: PlayerActions.togglePlay(mini.player, mini.room)
    }
}
