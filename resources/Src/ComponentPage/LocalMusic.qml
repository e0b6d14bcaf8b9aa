pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "../Bottompage/SongRows.js" as SongRows

// The play queue page: the user's queue with its current song, filtered by
// the search field. In together mode the queue is only a source of songs to
// add to the room.
Item {
    id: page

    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient room: Controllers.websocket
    readonly property FavoriteSongs favorites: Controllers.favoriteSongs
    // A list the QML tools can search (they do not know QStringList's methods).
    readonly property var likedHashes: favorites ? favorites.hashes : []
    readonly property Window mainWindow: BasicConfig.mainWindow

    readonly property real windowWidth: mainWindow ? mainWindow.width : width
    readonly property bool together: player !== null && player.type === 1
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    property var songs: player ? player.playlist : []

    // Rows of the queue whose title, singer or album contains the query, each
    // with its place in the queue. Rows that stay keep their delegates, so the
    // list keeps its scroll place when the queue or the query changes.
    function showRows() {
        const needle = toolbar.query.trim().toLowerCase()
        const shown = []
        const places = []
        for (let i = 0; i < songs.length; ++i) {
            const song = songs[i]
            if (needle === "" || song.title.toLowerCase().indexOf(needle) >= 0
                    || song.singername.toLowerCase().indexOf(needle) >= 0
                    || song.album_name.toLowerCase().indexOf(needle) >= 0) {
                shown.push(song)
                places.push(i)
            }
        }
        SongRows.sync(rows, shown, (song, n) => ({ "place": places[n] }))
    }

    function refresh() {
        songs = Qt.binding(() => page.player ? page.player.playlist : [])
    }

    objectName: "LocalMusic"

    onSongsChanged: showRows()
    Component.onCompleted: showRows()

    ListModel {
        id: rows
    }

    PageHeader {
        id: header
        title: qsTr("播放列表")
        countName: "localMusicCount"
        // The active list's size: the room's list in together mode.
        count: qsTr("共%n首", "", page.player ? (page.together ? page.player.togetherplaylist.length : page.player.playlistcount) : 0)
    }

    LocalMusicToolbar {
        id: toolbar
        anchors.top: header.bottom
        anchors.topMargin: 25
        x: header.x
        width: page.width - x
        windowWidth: page.windowWidth
        playAllEnabled: !page.together && page.songs.length > 0
        onPlayAllClicked: page.player.playSongbyindex(0)
        onRefreshClicked: page.refresh()
        onQueryChanged: page.showRows()
    }

    EmptyState {
        objectName: "localMusicEmpty"
        anchors.centerIn: parent
        visible: page.songs.length === 0
        iconSource: "qrc:/image/liebiao.png"
        title: qsTr("播放列表是空的")
        hint: qsTr("搜索或打开歌单，点击播放的歌曲会加入这里")
    }

    ListView {
        id: list
        objectName: "localMusicList"
        anchors.top: toolbar.bottom
        anchors.topMargin: 20
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: header.x - 20
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spacingMedium
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: rows
        ScrollBar.vertical: ScrollBar {}

        delegate: LocalMusicRow {
            id: row

            required property var model
            readonly property string songhash: model.songhash

            objectName: "localMusicRow" + model.place
            width: list.width
            position: model.place
            title: model.title
            singer: model.singername
            cover: model.union_cover
            album: model.album_name
            duration: model.duration
            together: page.together
            current: !page.together && page.player !== null && model.place === page.player.currentIndex
            animate: page.windowShown && page.visible
            liked: page.likedHashes.indexOf(row.songhash) >= 0
            // The row's own properties, bound to its model roles, follow the
            // row wherever it moves.
            onPlayRequested: page.player.playSongbyindex(row.position)
            onLikeRequested: page.favorites.toggle(row.title, row.songhash, row.singer, row.cover,
                                                   row.album, row.duration)
            onAddToRoomRequested: {
                if (page.room)
                    page.room.addSongToTogether(row.title, row.songhash, row.singer, row.album,
                                                row.duration, row.cover)
            }
        }
    }
}
