import QtQuick
import MireloUi
import "PlayerActions.js" as PlayerActions
import "../ToolWindow/Shortcuts.js" as Shortcuts

// The player bar: the current song, the lyric line or the playback buttons,
// the progress and the desktop-lyrics and queue buttons. In together mode
// play, pause, next and a song chosen in the queue go to the room.
Item {
    id: bar

    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient room: Controllers.websocket
    readonly property Window mainWindow: BasicConfig.mainWindow

    readonly property bool together: player !== null && player.type === 1
    readonly property bool paused: player === null || player.isPaused
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    readonly property real mainWidth: mainWindow ? mainWindow.width : width
    // The song's title gets a share of a wide window; the progress track the rest.
    readonly property real songInfoWidth: Math.round(Math.min(260, Math.max(155, mainWidth * 0.18)))

    function togglePlay() {
        PlayerActions.togglePlay(player, room)
    }

    function next() {
        PlayerActions.next(player, room)
    }

    objectName: "bottompage"

    Rectangle {
        objectName: "barTopLine"
        width: parent.width
        height: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 0.3
                color: AppTheme.accentDim
            }
            GradientStop {
                position: 0.5
                color: AppTheme.accentGlow
            }
            GradientStop {
                position: 0.7
                color: AppTheme.accentDim
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 4
        spacing: 4

        BarSongInfo {
            anchors.verticalCenter: parent.verticalCenter
            width: bar.songInfoWidth
            cover: bar.player ? bar.player.union_cover : ""
            title: bar.player ? bar.player.currentTitle : ""
            singer: bar.player ? bar.player.currentsingername : ""
            playing: !bar.paused
            spinning: !bar.paused && bar.windowShown
            tick: bar.player ? bar.player.percent : 0
            onCoverClicked: {
                BasicConfig.nowPlayingToggleRequested()
            }
        }

        BarCentre {
            objectName: "barCentre"
            height: parent.height
            paused: bar.paused
            together: bar.together
            lyricText: bar.player ? bar.player.currlyric : ""
            charIndex: bar.player ? bar.player.lyricCharIndex : -1
            charProgress: bar.player ? bar.player.lyricCharProgress : 0
            charCount: bar.player ? bar.player.lyricCharCount : 0
            onPreviousClicked: PlayerActions.previous(bar.player)
            onPlayClicked: bar.togglePlay()
            onNextClicked: bar.next()
        }

        BarProgress {
            anchors.verticalCenter: parent.verticalCenter
            // Room for the buttons on the right.
            trackWidth: Math.max(0, bar.mainWidth - 589 - bar.songInfoWidth)
            position: bar.player ? bar.player.percentstr : "00:00"
            length: bar.player ? bar.player.duration : "00:00"
            percent: bar.player ? bar.player.percent : 0
            downloadProgress: bar.player ? bar.player.downloadProgress : 1.0
            together: bar.together
            onSeekRequested: fraction => PlayerActions.seek(bar.player, fraction)
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 176
        layoutDirection: Qt.RightToLeft
        spacing: 4

        CircleIconButton {
            id: queueButton
            objectName: "barQueueButton"
            width: 32
            height: 32
            iconSize: 16
            iconSource: "qrc:/image/liebiao.png"
            iconColor: hovered ? AppTheme.iconHover : AppTheme.textMuted
            toolTip: qsTr("播放列表")
            onClicked: queuePopup.open()

            QueuePopup {
                id: queuePopup
                objectName: "queuePopup"
                x: queueButton.width - width
                y: -420
                together: bar.together
                songs: bar.player ? (bar.together ? bar.player.togetherplaylist : bar.player.playlist) : []
                currentIndex: bar.player ? bar.player.currentIndex : -1
                onClearRequested: bar.player.clearPlaylist()
                onRemoveRequested: index => bar.player.removeSong(index)
                onPlayRequested: (index, songhash) => PlayerActions.playRow(bar.player, bar.room, index, songhash)
            }
        }

        CircleIconButton {
            objectName: "barMiniPlayerButton"
            width: 32
            height: 32
            iconSize: 16
            iconSource: "qrc:/image/miniplayer.png"
            iconColor: hovered ? AppTheme.iconHover : AppTheme.textMuted
            toolTip: qsTr("迷你播放器")
            shortcut: Shortcuts.label(Shortcuts.miniPlayer)
            onClicked: {
                BasicConfig.miniPlayerRequested()
            }
        }

        CircleIconButton {
            objectName: "barLyricsButton"
            width: 32
            height: 32
            iconSize: 16
            iconSource: "qrc:/image/geci.png"
            toolTip: qsTr("桌面歌词")
            shortcut: Shortcuts.label(Shortcuts.desktopLyrics)
            iconColor: Controllers.desktopLyricsWindow && Controllers.desktopLyricsWindow.visible ? AppTheme.accent
                                                                    : (hovered ? AppTheme.iconHover : AppTheme.textMuted)
            onClicked: {
                if (Controllers.desktopLyricsWindow)
                    Controllers.desktopLyricsWindow.visible = !Controllers.desktopLyricsWindow.visible
            }
        }

        Item {
            width: 32
            height: 32

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: barVolume.hovered ? AppTheme.iconButtonHover : "transparent"
            }

            VolumeControl {
                id: barVolume
                objectName: "barVolume"
                anchors.fill: parent
                size: 32
                iconSize: 16
                player: bar.player
                color: hovered ? AppTheme.iconHover : AppTheme.textMuted
            }
        }

        PlayModeButton {
            objectName: "barPlayModeButton"
            player: bar.player
            together: bar.together
        }
    }
}
