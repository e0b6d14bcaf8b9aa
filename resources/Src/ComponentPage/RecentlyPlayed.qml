pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "../Bottompage/SongRows.js" as SongRows

// The recently-played list, newest first, with play, queue and room actions.
Item {
    id: page

    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient room: Controllers.websocket
    readonly property FavoriteSongs favorites: Controllers.favoriteSongs
    // A list the QML tools can search (they do not know QStringList's methods).
    readonly property var likedHashes: favorites ? favorites.hashes : []

    readonly property bool together: player !== null && player.type === 1
    readonly property bool roomConnected: room !== null && room.connected === true
    readonly property var songs: player ? player.recentPlaylist : []

    objectName: "RecentlyPlayed"

    onSongsChanged: SongRows.sync(rows, songs)
    Component.onCompleted: SongRows.sync(rows, songs)

    ListModel {
        id: rows
    }

    PageHeader {
        id: header
        title: qsTr("最近播放")
        countName: "recentCount"
        count: qsTr("%n首", "", page.songs.length)
    }

    EmptyState {
        objectName: "recentEmpty"
        anchors.centerIn: parent
        visible: page.songs.length === 0
        iconSource: "qrc:/image/zuijinbofang.png"
        title: qsTr("还没有播放记录")
        hint: qsTr("播放过的歌曲会出现在这里")
    }

    ListView {
        id: list
        objectName: "recentList"
        visible: page.songs.length > 0
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spacingMedium
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: rows
        ScrollBar.vertical: ScrollBar {}

        delegate: RecentlyPlayedRow {
            id: row

            required property int index
            required property var model

            objectName: "recentRow" + index
            width: list.width
            position: index
            fresh: model.fresh
            title: model.title
            singer: model.singername
            cover: model.union_cover
            album: model.album_name
            duration: model.duration
            together: page.together
            roomAvailable: page.roomConnected
            liked: page.likedHashes.indexOf(model.songhash) >= 0
            onShown: row.model.fresh = false
            onPlayRequested: {
                page.player.addandplay(model.title, model.songhash, model.singername,
                                       model.union_cover, model.album_name, model.duration)
                BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(model.title))
            }
            onAddRequested: {
                if (page.player.addSong(model.title, model.songhash, model.singername,
                                        model.union_cover, model.album_name, model.duration))
                    BasicConfig.emitSongAdded()
                else
                    BasicConfig.emitSongAdded(qsTr("已在播放列表中: %1").arg(model.title))
            }
            onAddToRoomRequested: {
                if (page.room)
                    page.room.addSongToTogether(model.title, model.songhash, model.singername,
                                                model.album_name, model.duration, model.union_cover)
            }
            onLikeRequested: page.favorites.toggle(model.title, model.songhash, model.singername,
                                                   model.union_cover, model.album_name, model.duration)
        }
    }
}
