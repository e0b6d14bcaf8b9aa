pragma ComponentBehavior: Bound
import QtQuick
import MireloUi
import "SongActions.js" as SongActions
import "UserPlaylistData.js" as Data

// "我的歌单": the user's playlists and, in a second view sliding over them,
// the tracks of one playlist. Both show the cached copy first and are then
// refreshed from the service, page by page as the user scrolls.
Item {
    id: page

    readonly property UserManager users: Controllers.userManager
    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient together: Controllers.websocket
    readonly property bool loggedIn: users ? users.isLoggedIn === true : false
    readonly property bool togetherMode: player ? player.type === 1 : false
    readonly property string playingHash: player && player.currentSonghash ? player.currentSonghash : ""

    property var playlists: []
    property var currentSongs: []
    property string currentListName: ""
    property string currentListId: ""
    property int currentListCount: 0
    property string viewState: "list"
    property int playlistPage: 1
    readonly property int playlistPageSize: 20
    property bool hasMorePlaylists: true
    property bool isLoadingPlaylists: false
    property bool isLoadingMorePlaylists: false
    // The page whose request failed, 0 while none did.
    property int playlistsFailedPage: 0
    property int detailPage: 1
    readonly property int detailPageSize: 30
    property bool hasMoreSongs: true
    property bool isLoadingDetail: false
    property bool isLoadingMoreSongs: false
    property int detailFailedPage: 0
    property string searchKeyword: ""
    readonly property var filteredSongs: Data.filtered(currentSongs, searchKeyword)
    readonly property bool filterTyped: searchKeyword.trim() !== ""

    readonly property int backResetMs: 300

    function loadPlaylists() {
        const cached = Data.playlistsOf(users.loadCachedPlaylists())
        if (cached.length > 0)
            playlists = cached
        isLoadingPlaylists = playlists.length === 0
        isLoadingMorePlaylists = false
        playlistsFailedPage = 0
        playlistPage = 1
        users.fetchUserPlaylist(1, playlistPageSize)
    }

    function loadMorePlaylists() {
        if (isLoadingPlaylists || isLoadingMorePlaylists || !hasMorePlaylists)
            return
        isLoadingMorePlaylists = true
        playlistsFailedPage = 0
        playlistPage += 1
        users.fetchUserPlaylist(playlistPage, playlistPageSize)
    }

    function openPlaylist(playlist) {
        const id = Data.text(playlist.global_collection_id)
        if (id === "")
            return
        currentListId = id
        currentListName = Data.text(playlist.name) !== "" ? Data.text(playlist.name) : qsTr("歌单")
        currentListCount = Number(playlist.count) || 0
        detailPage = 1
        hasMoreSongs = true
        isLoadingMoreSongs = false
        detailFailedPage = 0
        const cached = users.loadCachedPlaylistDetail(id)
        const tracks = Data.rawTracksOf(cached)
        if (tracks.length > 0) {
            currentListCount = Data.countOf(cached, tracks.length)
            currentSongs = Data.normalisedAll(tracks)
        }
        isLoadingDetail = currentSongs.length === 0
        viewState = "detail"
        users.fetchPlaylistDetail(id, 1, detailPageSize)
    }

    function loadMoreSongs() {
        if (isLoadingDetail || isLoadingMoreSongs || !hasMoreSongs || currentListId === "")
            return
        isLoadingMoreSongs = true
        detailFailedPage = 0
        detailPage += 1
        users.fetchPlaylistDetail(currentListId, detailPage, detailPageSize)
    }

    function retryPlaylists() {
        if (playlistsFailedPage === 1)
            loadPlaylists()
        else
            loadMorePlaylists()
    }

    function retrySongs() {
        if (detailFailedPage !== 1) {
            loadMoreSongs()
            return
        }
        detailFailedPage = 0
        isLoadingDetail = currentSongs.length === 0
        users.fetchPlaylistDetail(currentListId, 1, detailPageSize)
    }

    function backToList() {
        viewState = "list"
        searchKeyword = ""
        trackView.clearFilter()
        backReset.restart()
    }

    function playAll() {
        if (togetherMode)
            return
        SongActions.playAll(player, filterTyped ? filteredSongs : currentSongs)
    }

    function playNow(song) {
        SongActions.playNow(player, song)
    }

    function addToQueue(song) {
        SongActions.addToQueue(player, song)
        BasicConfig.emitSongAdded()
    }

    function addToRoom(song) {
        SongActions.addToRoom(together, song)
    }

    objectName: "UserPlaylistPage"

    Component.onCompleted: {
        if (loggedIn)
            loadPlaylists()
    }

    // While a playlist's tracks are shown, the top bar's back button returns
    // to the list of playlists.
    Binding {
        target: BasicConfig
        property: "pageHoldsBack"
        value: page.viewState === "detail"
        when: page.visible && page.enabled
    }

    Connections {
        target: BasicConfig
        enabled: page.visible && page.enabled

        function onPageBackRequested() {
            page.backToList()
        }
    }

    Connections {
        target: page.users
        ignoreUnknownSignals: true

        function onLoginStatusChanged() {
            if (page.users.isLoggedIn) {
                page.loadPlaylists()
            } else {
                // Nothing of the account stays on screen for the next one.
                page.playlists = []
                page.currentSongs = []
                page.currentListId = ""
                page.currentListName = ""
                page.currentListCount = 0
                page.searchKeyword = ""
                trackView.clearFilter()
                page.viewState = "list"
            }
        }

        function onUserPlaylistReceived(data, requestPage) {
            if (requestPage !== page.playlistPage)
                return
            page.isLoadingPlaylists = false
            page.isLoadingMorePlaylists = false
            const received = Data.playlistsOf(data)
            page.playlists = page.playlistPage === 1 ? received : page.playlists.concat(received)
            page.hasMorePlaylists = received.length >= page.playlistPageSize
        }

        function onUserPlaylistFailed(requestPage) {
            if (requestPage !== page.playlistPage)
                return
            page.isLoadingPlaylists = false
            page.isLoadingMorePlaylists = false
            page.playlistsFailedPage = requestPage
            // Paging or a retry asks for the failed page again.
            if (requestPage > 1)
                page.playlistPage = requestPage - 1
        }

        function onPlaylistDetailReceived(data, listId, requestPage) {
            if (listId !== page.currentListId || requestPage !== page.detailPage)
                return
            page.isLoadingDetail = false
            page.isLoadingMoreSongs = false
            const tracks = Data.rawTracksOf(data)
            page.currentListCount = Data.countOf(data, tracks.length)
            const songs = Data.normalisedAll(tracks)
            page.currentSongs = page.detailPage === 1 ? songs : page.currentSongs.concat(songs)
            page.hasMoreSongs = tracks.length >= page.detailPageSize
                    && page.currentSongs.length < page.currentListCount
        }

        function onPlaylistDetailFailed(listId, requestPage) {
            if (listId !== page.currentListId || requestPage !== page.detailPage)
                return
            page.isLoadingDetail = false
            page.isLoadingMoreSongs = false
            page.detailFailedPage = requestPage
            if (requestPage > 1)
                page.detailPage = requestPage - 1
        }
    }

    Timer {
        id: backReset
        interval: page.backResetMs
        onTriggered: {
            if (page.viewState !== "list")
                return
            page.currentSongs = []
            page.currentListId = ""
            page.detailPage = 1
            page.hasMoreSongs = true
            page.searchKeyword = ""
        }
    }

    EmptyState {
        objectName: "loginInvitation"
        anchors.centerIn: parent
        visible: !page.loggedIn
        prominent: true
        iconSource: "qrc:/image/liebiao.png"
        title: qsTr("请先登录查看歌单")
        hint: qsTr("登录酷狗账号后，你创建和收藏的歌单会出现在这里")
        actionText: qsTr("去登录")
        actionName: "goLoginButton"
        onActionClicked: BasicConfig.loginRequested()
    }

    UserPlaylistListView {
        id: listView
        width: parent.width
        height: parent.height
        visible: page.loggedIn && opacity > 0.01
        page: page
        opacity: page.viewState === "list" ? 1 : 0
        x: page.viewState === "list" ? 0 : -0.15 * page.width

        Behavior on opacity {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }
        Behavior on x {
            NumberAnimation {
                duration: AppTheme.animNormal
                easing.type: Easing.OutCubic
            }
        }
    }

    UserPlaylistTrackView {
        id: trackView
        width: parent.width
        height: parent.height
        visible: page.loggedIn && opacity > 0.01
        page: page
        opacity: page.viewState === "detail" ? 1 : 0
        x: page.viewState === "detail" ? 0 : 0.15 * page.width

        Behavior on opacity {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }
        Behavior on x {
            NumberAnimation {
                duration: AppTheme.animNormal
                easing.type: Easing.OutCubic
            }
        }
    }
}
