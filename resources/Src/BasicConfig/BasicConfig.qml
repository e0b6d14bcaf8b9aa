pragma Singleton
import QtQuick

QtObject {
    id: config

    readonly property string homePageUrl: "qrc:/Src/ComponentPage/HomePage.qml"
    readonly property string playlistDetailPageUrl: "qrc:/Src/ComponentPage/PlaylistDetailPage.qml"
    readonly property string searchResultPageUrl: "qrc:/Src/ComponentPage/SearchresultPage.qml"
    readonly property string settingsPageUrl: "qrc:/Src/ComponentPage/SettingsPage.qml"

    // The program's main window; null where a page is shown on its own.
    property Window mainWindow: null

    property string searchKeyword: ""
    property string previousPageUrl: ""
    // True while the page shown is inside a level of its own.
    property bool pageHoldsBack: false
    property string playlistDetailId: ""
    property string playlistDetailName: ""
    property string playlistDetailCover: ""
    property string playlistDetailIntro: ""

    signal pushPage(string pageUrl)
    signal pushsearchsongPage(string pageUrl)
    signal indexchange(int index)
    signal searchKeywordchange
    signal notice_error(string errormessages)
    signal songAdded(string songname)
    signal bkanAreaClicked
    signal backRequested
    signal pageBackRequested
    // The search box takes the keyboard (Ctrl+F).
    signal searchFocusRequested
    // Requests to the main window.
    signal nowPlayingToggleRequested
    signal nowPlayingCloseRequested
    signal miniPlayerRequested
    signal panelRadiusRequested(real radius)
    signal updateCheckRequested
    signal loginRequested

    function openPlaylistDetail(id, name, cover, intro) {
        playlistDetailId = id
        playlistDetailName = name
        playlistDetailCover = cover
        playlistDetailIntro = intro
        pushPage(playlistDetailPageUrl)
    }

    // The one way back, the top bar's back button: a page showing a level of
    // its own (a playlist's tracks) steps out of it first, otherwise the
    // right pane returns to the page shown before.
    function goBack() {
        if (pageHoldsBack)
            pageBackRequested()
        else
            backRequested()
    }

    function emitSongAdded(songname) {
        songAdded(songname ? songname : qsTr("已添加至播放列表"))
    }
}
