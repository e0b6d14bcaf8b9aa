import QtQuick
import QtQuick.Controls
import MireloUi

ApplicationWindow {
    id: root

    // The now-playing page is shown.
    property bool lyricsOpened: false
    property alias lyricsPage: playingLoader.item
    // Whether the update check in flight was started automatically.
    property bool autoCheckUpdate: true

    readonly property int leftPaneWidth: 200
    readonly property int bottomBarHeight: 100
    readonly property int playingSlideMs: 350
    readonly property int tokenRenewDelayMs: 1500
    readonly property int autoUpdateCheckDelayMs: 5000

    function setPanelRadius(radius) {
        leftrect.radius = radius
        rightrect.radius = radius
        bottomrect.radius = radius
    }

    // Made when first opened.
    property MiniPlayer miniPlayer: null

    function openMiniPlayer() {
        miniPlayerLoader.active = true
        const mini = root.miniPlayer
        // Hiding the main window must not take the mini player with it.
        mini.transientParent = null
        mini.place()
        mini.show()
        mini.raise()
        root.hide()
    }

    function closeMiniPlayer() {
        if (root.miniPlayer)
            root.miniPlayer.hide()
        root.show()
        root.raise()
        root.requestActivate()
    }

    function _startUp() {
        x = (Screen.width - width) / 2
        y = (Screen.height - height) / 2
        if (Controllers.hostSearch)
            Controllers.hostSearch.fetchhostserachData(Controllers.serviceBaseUrl + "/search/hot")
        if (Controllers.recommendation && Controllers.recommendation.topSongsQml.length === 0)
            Controllers.recommendation.fetchTopSongs()
        if (Controllers.recommendation && Controllers.recommendation.topPlaylistsQml.length === 0)
            Controllers.recommendation.fetchTopPlaylists()
    }

    objectName: "mainWindow"
    width: 1057
    height: 752
    minimumWidth: 1057
    minimumHeight: 752
    maximumWidth: 1057
    maximumHeight: 752
    title: "RADEVEVE"
    flags: Qt.FramelessWindowHint | Qt.Window
    color: "transparent"
    visible: true

    Component.onCompleted: {
        BasicConfig.mainWindow = root
        _startUp()
    }

    onClosing: function (close) {
        close.accepted = false
    }

    onLyricsOpenedChanged: {
        if (lyricsOpened)
            playingLoader.active = true
    }

    // Called once the window has stayed in the tray a while: a closed
    // now-playing page is not kept, it is made again when next opened.
    function releaseHiddenPages() {
        if (!visible && !lyricsOpened)
            playingLoader.active = false
    }

    WindowDragArea {
        anchors.fill: parent
        onDragStarted: {
            if (root.visibility === Window.Maximized) {
                root.showNormal()
                root.setPanelRadius(AppTheme.radiusXL)
            }
            root.startSystemMove()
        }
        onBlankClicked: BasicConfig.bkanAreaClicked()
    }

    PanelFrame {
        id: leftrect
        objectName: "leftrect"
        x: 0
        y: 0
        width: root.leftPaneWidth
        height: root.height - root.bottomBarHeight
        color: AppTheme.bgSidebar
        squareTopRight: true
        squareBottomLeft: true
        squareBottomRight: true

        Leftpage {
            anchors.fill: parent
        }
    }

    PanelFrame {
        id: rightrect
        objectName: "rightrect"
        x: leftrect.width
        y: 0
        width: root.width - leftrect.width
        height: root.height - root.bottomBarHeight
        color: AppTheme.bgContent
        squareTopLeft: true
        squareBottomLeft: true
        squareBottomRight: true

        Rightpage {
            anchors.fill: parent
        }
    }

    PanelFrame {
        id: bottomrect
        objectName: "bottomrect"
        x: 0
        y: root.height - root.bottomBarHeight
        width: root.width
        height: root.bottomBarHeight
        color: AppTheme.bgBottomBar
        squareTopLeft: true
        squareTopRight: true

        Bottompage {
            anchors.fill: parent
        }
    }

    Loader {
        id: playingLoader
        objectName: "playingPageLoader"
        x: 0
        y: root.lyricsOpened ? 0 : root.height
        z: 10
        width: root.width
        height: root.height
        active: false
        source: "qrc:/Src/PlayingPage/PlayingPage.qml"

        Behavior on y {
            NumberAnimation {
                duration: root.playingSlideMs
                easing.type: Easing.InOutQuad
            }
        }
    }

    SongAddedToast {
        id: songAddedToast
        anchors.centerIn: parent
        z: 11
    }

    LoginPage {
        id: loginPopup
        objectName: "loginPopup"
    }

    UpdateDialog {
        id: updateDialog
        objectName: "updateDialog"
        updater: Controllers.appUpdater
    }

    NoteWindow {
        id: loadingToast
        objectName: "loadingToast"
    }

    Connections {
        target: BasicConfig
        function onNotice_error(errormessages) {
            loadingToast.showError(errormessages)
        }
        function onSongAdded(songname) {
            songAddedToast.show(songname)
        }
    }

    Timer {
        interval: root.tokenRenewDelayMs
        running: true
        onTriggered: {
            if (Controllers.userManager && Controllers.userManager.isLoggedIn)
                Controllers.userManager.refreshToken()
        }
    }

    Timer {
        interval: root.autoUpdateCheckDelayMs
        running: true
        onTriggered: {
            root.autoCheckUpdate = true
            if (Controllers.appUpdater)
                Controllers.appUpdater.checkForUpdate()
        }
    }

    Connections {
        target: BasicConfig
        function onNowPlayingToggleRequested() {
            root.lyricsOpened = !root.lyricsOpened
        }
        function onNowPlayingCloseRequested() {
            root.lyricsOpened = false
        }
        function onMiniPlayerRequested() {
            root.openMiniPlayer()
        }
        function onPanelRadiusRequested(radius) {
            root.setPanelRadius(radius)
        }
        function onLoginRequested() {
            loginPopup.open()
        }
        function onUpdateCheckRequested() {
            root.autoCheckUpdate = false
            if (Controllers.appUpdater)
                Controllers.appUpdater.checkForUpdate()
        }
    }

    Connections {
        target: Controllers.playlistmanager
        ignoreUnknownSignals: true
        function onPlaybackError(message) {
            loadingToast.showError(message)
        }
    }

    Connections {
        target: Controllers.userManager
        ignoreUnknownSignals: true
        function onTokenRefreshResult(success) {
            // A renewal that could not reach the service keeps the session.
            if (!success && !Controllers.userManager.isLoggedIn)
                loginPopup.open()
        }
    }

    Connections {
        target: Controllers.appUpdater
        ignoreUnknownSignals: true
        function onCheckFinished(hasUpdate) {
            if (hasUpdate || !root.autoCheckUpdate)
                updateDialog.showCheckResult(hasUpdate)
        }
        function onCheckFailed(error) {
            if (!root.autoCheckUpdate)
                updateDialog.showCheckFailure(error)
        }
    }

    KeyboardShortcuts {
        player: Controllers.playlistmanager
        room: Controllers.websocket
        nowPlayingOpen: root.lyricsOpened
        onSearchRequested: {
            root.lyricsOpened = false
            BasicConfig.searchFocusRequested()
        }
        onCloseRequested: root.lyricsOpened = false
        onHelpRequested: shortcutsHelp.open()
        onMiniPlayerRequested: root.openMiniPlayer()
    }

    ShortcutsHelp {
        id: shortcutsHelp
        objectName: "shortcutsHelp"
    }

    Loader {
        id: miniPlayerLoader
        active: false
        onLoaded: root.miniPlayer = item as MiniPlayer
        sourceComponent: MiniPlayer {
            player: Controllers.playlistmanager
            room: Controllers.websocket
            settings: Controllers.lyricsConfig
        }
    }

    Connections {
        target: root.miniPlayer
        function onReturnRequested() {
            root.closeMiniPlayer()
        }
    }

    TogetherNotices {
        target: Controllers.websocket
        notice: loadingToast
    }
}
