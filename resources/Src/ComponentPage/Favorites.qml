pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "../Bottompage/SongRows.js" as SongRows
import "SongActions.js" as SongActions

// The liked songs ("我喜欢"), newest first, with the rows of the
// recently-played page and "播放全部".
Item {
    id: page

    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient room: Controllers.websocket
    readonly property FavoriteSongs favorites: Controllers.favoriteSongs

    readonly property bool together: player !== null && player.type === 1
    readonly property bool roomConnected: room !== null && room.connected === true
    readonly property var songs: favorites ? favorites.songs : []

    // Replaces the queue with the liked songs, the newest first.
    function playAll() {
        const list = []
        for (let i = 0; i < songs.length; ++i) {
            const song = songs[i]
            list.push({ "songname": song.title, "songhash": song.songhash,
                        "singername": song.singername, "union_cover": song.union_cover,
                        "album_name": song.album_name, "duration": song.duration })
        }
        if (SongActions.playAll(player, list))
            BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(list[0].songname))
    }

    objectName: "Favorites"

    onSongsChanged: SongRows.sync(rows, songs)
    Component.onCompleted: SongRows.sync(rows, songs)

    ListModel {
        id: rows
    }

    PageHeader {
        id: header
        title: qsTr("我喜欢")
        countName: "favoritesCount"
        count: qsTr("%n首", "", page.songs.length)

        PlayAllButton {
            objectName: "favoritesPlayAll"
            anchors.verticalCenter: parent.verticalCenter
            visible: !page.together && page.songs.length > 0
            Accessible.name: qsTr("播放全部我喜欢的歌曲")
            toolTip: qsTr("用我喜欢的歌曲替换播放列表并开始播放")
            onClicked: page.playAll()
        }
    }

    EmptyState {
        objectName: "favoritesEmpty"
        iconSource: "qrc:/image/addlove.png"
        anchors.centerIn: parent
        visible: page.songs.length === 0
        title: qsTr("还没有喜欢的歌曲")
        hint: qsTr("点击歌曲旁的心形按钮，喜欢的歌曲会出现在这里")
    }

    ListView {
        id: list
        objectName: "favoritesList"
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

            objectName: "favoritesRow" + index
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
            liked: true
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
            onLikeRequested: page.favorites.unmark(model.songhash)
        }
    }
}
