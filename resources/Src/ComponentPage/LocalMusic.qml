import QtQuick
import QtQuick.Controls
import "../BasicConfig"

// The play queue page: the user's queue with its current song, filtered by
// the search field. In together mode the queue is only a source of songs to
// add to the room.
Item {
    id: page

    readonly property var player: typeof playlistmanager !== "undefined" ? playlistmanager : null
    readonly property var room: typeof websocket !== "undefined" ? websocket : null
    readonly property var mainWindow: typeof root !== "undefined" ? root : null

    readonly property real windowWidth: mainWindow ? mainWindow.width : width
    readonly property bool together: player !== null && player.type === 1
    readonly property bool windowShown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
    property var songs: player ? player.playlist : []
    readonly property var rows: filtered(songs, toolbar.query)

    // Rows of the queue whose title, singer or album contains the query,
    // each with its place in the queue.
    function filtered(list, query) {
        const needle = query.trim().toLowerCase()
        const result = []
        for (let i = 0; i < list.length; ++i) {
            const song = list[i]
            if (needle === "" || song.title.toLowerCase().indexOf(needle) >= 0
                    || song.singername.toLowerCase().indexOf(needle) >= 0
                    || song.album_name.toLowerCase().indexOf(needle) >= 0)
                result.push({ "index": i, "song": song })
        }
        return result
    }

    function refresh() {
        songs = Qt.binding(() => page.player ? page.player.playlist : [])
    }

    objectName: "LocalMusic"

    Row {
        id: header
        x: 0.03 * page.windowWidth
        y: 25
        spacing: 10

        Text {
            id: heading
            text: "播放列表"
            font.family: AppTheme.fontFamily
            font.pixelSize: 24
            font.bold: true
            color: AppTheme.textPrimary
        }
        Text {
            objectName: "localMusicCount"
            anchors.baseline: heading.baseline
            // The active list's size: the room's list in together mode.
            text: "共" + (page.player ? (page.together ? page.player.togetherplaylist.length : page.player.playlistcount) : 0) + "首"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textDim
        }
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
        model: page.rows
        ScrollBar.vertical: ScrollBar {}

        delegate: LocalMusicRow {
            required property var modelData

            objectName: "localMusicRow" + modelData.index
            width: list.width
            position: modelData.index
            title: modelData.song.title
            singer: modelData.song.singername
            cover: modelData.song.union_cover
            album: modelData.song.album_name
            duration: modelData.song.duration
            windowWidth: page.windowWidth
            together: page.together
            current: !page.together && page.player !== null && modelData.index === page.player.currentIndex
            animate: page.windowShown && page.visible
            onPlayRequested: page.player.playSongbyindex(modelData.index)
            onAddToRoomRequested: {
                const song = modelData.song
                if (page.room)
                    page.room.addSongToTogether(song.title, song.songhash, song.singername, song.album_name,
                                                song.duration, song.union_cover)
            }
        }
    }
}
