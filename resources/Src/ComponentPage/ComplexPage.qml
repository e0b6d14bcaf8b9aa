import QtQuick
import QtQuick.Controls
import MireloUi
import "SongActions.js" as SongActions

// The search result list: loading skeleton, rows with their actions, paging
// near the end, the bottom line and the empty state.
Item {
    id: complexPage

    property SearchComplex search: Controllers.complexsearch
    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient together: Controllers.websocket
    readonly property FavoriteSongs favorites: Controllers.favoriteSongs
    // A list the QML tools can search (they do not know QStringList's methods).
    readonly property var likedHashes: favorites ? favorites.hashes : []
    readonly property bool togetherMode: player ? player.type === 1 : false
    readonly property bool roomConnected: together ? together.connected === true : false
    readonly property bool loading: search ? search.isLoading : false
    readonly property int page: search ? search.page : 1
    readonly property bool hasMore: search ? search.hasMore : false
    readonly property int pagingMargin: 200
    readonly property alias count: rows.count

    // Mirrors the controller's list: a longer list with the same beginning is
    // appended, anything else replaces the rows.
    function syncRows() {
        const items = search ? search.items : []
        let same = rows.count <= items.length
        for (let i = 0; same && i < rows.count; ++i)
            same = rows.get(i).songhash === items[i].songhash
        if (!same)
            rows.clear()
        for (let i = rows.count; i < items.length; ++i)
            rows.append(items[i])
    }

    function checkPaging() {
        if (!search || loading || !hasMore)
            return
        // Laying out the first rows moves the view too; only scrolling counts.
        if (list.count === 0 || list.contentHeight <= list.height)
            return
        if (list.contentY - list.originY + list.height >= list.contentHeight - pagingMargin)
            search.fetchMore()
    }

    function playNow(song) {
        SongActions.playNow(player, song)
        BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(song.songname))
    }

    function addToQueue(song) {
        SongActions.addToQueue(player, song)
        BasicConfig.emitSongAdded()
    }

    function toggleLike(song) {
        if (favorites)
            favorites.toggle(song.songname, SongActions.hashOf(song), song.singername,
                             SongActions.coverOf(song), song.album_name, song.duration)
    }

    function addToTogether(song) {
        SongActions.addToRoom(together, song)
    }

    objectName: "ComplexPage"

    Component.onCompleted: syncRows()

    ListModel {
        id: rows
    }

    Connections {
        target: complexPage.search
        function onComplexsearchitemsChanged() {
            complexPage.syncRows()
        }
    }

    Connections {
        target: BasicConfig
        function onSearchKeywordchange() {
            list.positionViewAtBeginning()
            complexPage.search.fetchComplexData(BasicConfig.searchKeyword)
        }
    }

    ListView {
        id: list
        objectName: "resultList"
        anchors.fill: parent
        clip: true
        spacing: 2
        model: rows
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: complexPage.checkPaging()

        ScrollBar.vertical: ThinScrollBar {}

        // qmllint disable unqualified
        delegate: ComplexSongRow {
            id: songRow
            required property int index
            required property var model
            rowIndex: index
            song: model
            width: ListView.view.width
            togetherMode: complexPage.togetherMode
            roomConnected: complexPage.roomConnected
            onPlayNow: complexPage.playNow(songRow)
            onAddToQueue: complexPage.addToQueue(songRow)
            onAddToTogether: complexPage.addToTogether(songRow)
            liked: complexPage.likedHashes.indexOf(songRow.songhash) >= 0
            onToggleLike: complexPage.toggleLike(songRow)
        }
        // qmllint enable unqualified

        // qmllint disable unqualified
        footer: Item {
            width: ListView.view.width
            height: 10 + bottomLine.height + 20

            Item {
                id: bottomLine
                y: 10
                width: parent.width
                height: 20

                Row {
                    objectName: "loadingMore"
                    anchors.centerIn: parent
                    spacing: 8
                    visible: complexPage.loading && complexPage.page > 1

                    LoadingSpinner {
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("加载更多...")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        color: AppTheme.textMuted
                    }
                }

                Text {
                    objectName: "noMoreResults"
                    anchors.centerIn: parent
                    visible: !complexPage.hasMore && rows.count > 0
                             && !(complexPage.loading && complexPage.page > 1)
                    text: qsTr("— 没有更多了 —")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.textDim
                }
            }
        }
        // qmllint enable unqualified
    }

    EmptyState {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: !complexPage.loading && rows.count === 0 && BasicConfig.searchKeyword !== ""
        iconSource: "qrc:/image/search_line.png"
        title: qsTr("没有找到相关歌曲")
        hint: qsTr("换个关键词试试吧")
    }

    ComplexSkeleton {
        anchors.fill: parent
        z: 2
        visible: complexPage.loading && complexPage.page === 1
    }
}
