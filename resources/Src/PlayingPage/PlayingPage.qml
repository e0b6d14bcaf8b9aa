import QtQuick
import MireloUi
import "../Bottompage/PlayerActions.js" as PlayerActions

// The full-window now-playing page: blurred cover, turning disc with glow,
// the lyrics filling word by word, and its own controls.
Rectangle {
    id: page

    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient room: Controllers.websocket
    readonly property Window mainWindow: BasicConfig.mainWindow
    // A list the QML tools can search (they do not know QStringList's methods).
    readonly property var likedHashes: favorites ? favorites.hashes : []
    readonly property FavoriteSongs favorites: Controllers.favoriteSongs
    readonly property SongSaver saver: Controllers.songSaver
    // Read again on every toggle and opening: the window does not announce
    // every change of its visible property.
    property bool lyricsShown: false

    function readLyricsShown() {
        lyricsShown = Controllers.desktopLyricsWindow !== null && Controllers.desktopLyricsWindow.visible
    }

    onVisibleChanged: readLyricsShown()
    Component.onCompleted: readLyricsShown()

    readonly property string cover: player && player.union_cover !== "" ? player.union_cover : "qrc:/image/touxi.jpg"
    readonly property string songName: player ? (player.currentTitle !== "" ? player.currentTitle : qsTr("默认歌曲")) : "........"
    readonly property string singerName: player ? (player.currentsingername !== "" ? player.currentsingername : qsTr("默认歌手")) : "....."
    readonly property color accent: player ? player.dominantColor : "#FF6B6B"
    readonly property bool paused: player === null || player.isPaused
    readonly property bool together: PlayerActions.together(player)
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    readonly property bool maximized: mainWindow !== null && mainWindow.visibility === Window.Maximized
    readonly property real windowWidth: mainWindow ? mainWindow.width : width
    readonly property real windowHeight: mainWindow ? mainWindow.height : height

    // The songs of the current singer, on the search result page.
    function showRelated() {
        BasicConfig.searchKeyword = player.currentsingername
        BasicConfig.pushsearchsongPage(BasicConfig.searchResultPageUrl)
        BasicConfig.indexchange(-1)
        BasicConfig.nowPlayingCloseRequested()
    }

    // Likes or unlikes the current song with the fields of its queue entry.
    function toggleFavourite() {
        const hash = player.currentSonghash
        const list = together ? player.togetherplaylist : player.playlist
        let album = ""
        let length = ""
        for (let i = 0; i < list.length; ++i) {
            if (list[i].songhash === hash) {
                album = list[i].album_name
                length = list[i].duration
                break
            }
        }
        favorites.toggle(player.currentTitle, hash, player.currentsingername, player.union_cover, album,
                         length)
    }

    function setPanelRadius(radius) {
        BasicConfig.panelRadiusRequested(radius)
    }

    objectName: "playingPage"
    color: "#13131a"
    radius: AppTheme.radiusXL

    PlayingBackground {
        anchors.fill: parent
        source: page.cover
        cornerRadius: page.radius
    }

    // Drags the window by any empty part of the page, and keeps clicks from
    // the panels underneath.
    MouseArea {
        property point pressPos
        property bool moved: false

        anchors.fill: parent
        onPressed: mouse => {
            pressPos = Qt.point(mouse.x, mouse.y)
            moved = false
        }
        onPositionChanged: mouse => {
            if (moved || !page.mainWindow)
                return
            if (Math.abs(mouse.x - pressPos.x) > 5 || Math.abs(mouse.y - pressPos.y) > 5) {
                moved = true
                if (page.maximized) {
                    page.mainWindow.showNormal()
                    page.setPanelRadius(AppTheme.radiusXL)
                }
                page.mainWindow.startSystemMove()
            }
        }
    }

    PlayingTopBar {
        anchors.fill: parent
        sideMargin: 0.03 * page.windowWidth
        topMargin: 0.03 * page.windowHeight
        maximized: page.maximized
        onCollapseClicked: {
            BasicConfig.nowPlayingToggleRequested()
        }
        onMinimizeClicked: page.mainWindow.showMinimized()
        onMaximizeClicked: {
            if (page.maximized) {
                page.mainWindow.showNormal()
                page.setPanelRadius(AppTheme.radiusXL)
            } else {
                page.mainWindow.showMaximized()
                page.setPanelRadius(0)
            }
        }
        onCloseClicked: page.mainWindow.close()
        relatedEnabled: page.player !== null && page.player.currentsingername !== ""
        onRelatedClicked: page.showRelated()
    }

    PlayingSongColumn {
        id: songColumn
        x: 0.08 * page.width
        y: 0.12 * page.height
        width: 0.3 * page.width
        title: page.songName
        singer: page.singerName
        cover: page.cover
        accent: page.accent
        spinning: !page.paused && page.windowShown
        tick: page.player ? page.player.percent : 0
        hasSong: page.player !== null && page.player.currentSonghash !== ""
        liked: page.player !== null && page.favorites !== null
               && page.likedHashes.indexOf(page.player.currentSonghash) >= 0
        onFavouriteClicked: page.toggleFavourite()
        onDownloadClicked: page.saver.save(page.player.currentTitle, page.player.currentSonghash,
                                           page.player.currentsingername)
    }

    Connections {
        target: page.saver
        function onWaiting(title) {
            BasicConfig.emitSongAdded(qsTr("下载完成后保存: %1").arg(title))
        }
        function onSaved(fileName) {
            BasicConfig.emitSongAdded(qsTr("已保存: %1").arg(fileName))
        }
        function onFailed(message) {
            BasicConfig.notice_error(message)
        }
    }

    PlayingLyricList {
        id: lyrics
        objectName: "playingLyrics"
        // Centred in the room right of the song's column.
        x: songColumn.x + songColumn.width + (page.width - songColumn.x - songColumn.width - width) / 2
        y: 160
        width: 0.32 * page.width
        height: page.height - y - 0.2 * page.windowHeight
        lines: page.player ? page.player.m_lyrics : []
        lineIndex: page.player ? page.player.lyricsindex : 0
        charIndex: page.player ? page.player.lyricCharIndex : -1
        charProgress: page.player ? page.player.lyricCharProgress : 0
        accent: page.accent
    }

    Text {
        objectName: "playingNoLyrics"
        x: lyrics.x
        y: lyrics.y
        width: lyrics.width
        height: lyrics.height
        visible: lyrics.count === 0 && page.player !== null && page.player.currentSonghash !== ""
                 && !page.player.isBuffering
        text: qsTr("暂无歌词")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: 18
        color: "#B4B4BC"
    }

    PlayingBuffering {
        objectName: "playingBuffering"
        x: lyrics.x
        y: lyrics.y
        width: lyrics.width
        height: lyrics.height
        visible: page.player !== null && page.player.isBuffering
    }

    PlayingControls {
        id: controls
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50
        paused: page.paused
        together: page.together
        position: page.player ? page.player.percentstr : "00:00"
        length: page.player ? page.player.duration : "00:00"
        percent: page.player ? page.player.percent : 0
        downloadProgress: page.player ? page.player.downloadProgress : 1.0
        onPreviousClicked: PlayerActions.previous(page.player)
        onPlayClicked: PlayerActions.togglePlay(page.player, page.room)
        onNextClicked: PlayerActions.next(page.player, page.room)
        onSeekRequested: fraction => PlayerActions.seek(page.player, fraction)
        player: page.player
        accent: page.accent
        desktopLyricsShown: page.lyricsShown
        onDesktopLyricsToggled: {
            if (Controllers.desktopLyricsWindow)
                Controllers.desktopLyricsWindow.visible = !Controllers.desktopLyricsWindow.visible
            page.readLyricsShown()
        }
        onQueueClicked: queuePopup.opened ? queuePopup.close() : queuePopup.open()
    }

    Connections {
        target: Controllers.desktopLyricsWindow
        function onVisibleChanged() {
            page.readLyricsShown()
        }
    }

    QueuePopup {
        id: queuePopup
        objectName: "playingQueuePopup"
        parent: controls.queueAnchor
        x: parent ? parent.width - width : 0
        y: -height - 16
        together: page.together
        songs: page.player ? (page.together ? page.player.togetherplaylist : page.player.playlist) : []
        currentIndex: page.player ? page.player.currentIndex : -1
        onClearRequested: page.player.clearPlaylist()
        onRemoveRequested: index => page.player.removeSong(index)
        onPlayRequested: (index, songhash) => PlayerActions.playRow(page.player, page.room, index, songhash)
    }
}
