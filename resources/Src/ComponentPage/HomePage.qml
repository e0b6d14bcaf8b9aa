pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "SongActions.js" as SongActions

// The start page: banner with play-all, six featured playlists with a
// refresh, and the top songs.
Item {
    id: home

    readonly property Recommendation recommend: Controllers.recommendation
    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient together: Controllers.websocket
    readonly property bool togetherMode: player ? player.type === 1 : false
    readonly property string playingHash: player && player.currentSonghash ? player.currentSonghash : ""
    readonly property var topSongs: recommend ? recommend.topSongsQml : []
    readonly property var topPlaylists: recommend ? recommend.topPlaylistsQml : []
    readonly property real sidePadding: width * 0.04
    readonly property int topSongColumns: 6

    function playAllTopSongs() {
        if (SongActions.playAll(player, topSongs))
            BasicConfig.emitSongAdded(qsTr("正在播放热门推荐"))
    }

    function refreshPlaylists() {
        refreshFade.restart()
        recommend.refreshTopPlaylists()
    }

    function activateTopSong(song) {
        if (togetherMode) {
            SongActions.addToRoom(together, song)
            return
        }
        SongActions.playNow(player, song)
        BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(song.songname))
    }

    objectName: "HomePage"

    // Fetched at start; lists left empty by a failure are asked for again
    // whenever the page comes back into view.
    onVisibleChanged: {
        if (!visible || !recommend)
            return
        if (topSongs.length === 0)
            recommend.fetchTopSongs()
        if (topPlaylists.length === 0)
            recommend.fetchTopPlaylists()
    }

    Flickable {
        id: flick
        objectName: "homeFlickable"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + 5 + 20
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ThinScrollBar {}

        Column {
            id: column
            x: home.sidePadding
            y: 5
            width: flick.width - 2 * home.sidePadding
            spacing: 30

            HomeBanner {
                width: parent.width
                showPlayButton: !home.togetherMode
                onPlayAll: home.playAllTopSongs()
            }

            Column {
                width: parent.width
                spacing: 12

                Row {
                    spacing: 10

                    TintedIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        source: "qrc:/image/liebiao.png"
                        color: AppTheme.accentText
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("精选歌单")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.bold: true
                        color: AppTheme.textPrimary
                    }

                    CircleIconButton {
                        id: refreshButton
                        objectName: "refreshPlaylistsButton"
                        toolTip: qsTr("刷新")
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        iconSource: "qrc:/image/shuaxin.png"
                        iconSize: 14
                        iconColor: AppTheme.iconDefault
                        onClicked: home.refreshPlaylists()

                        RotationAnimation on rotation {
                            id: refreshSpin
                            from: 0
                            to: 360
                            duration: 600
                            loops: Animation.Infinite
                            running: refreshFade.running
                            onStopped: refreshButton.rotation = 0
                        }
                    }
                }

                Grid {
                    id: playlistGrid
                    objectName: "playlistGrid"
                    width: parent.width
                    columns: 2

                    SequentialAnimation {
                        id: refreshFade
                        NumberAnimation {
                            target: playlistGrid
                            property: "opacity"
                            to: 0
                            duration: AppTheme.animFast
                            easing.type: Easing.InCubic
                        }
                        NumberAnimation {
                            target: playlistGrid
                            property: "opacity"
                            to: 1
                            duration: 300
                            easing.type: Easing.OutCubic
                        }
                    }

                    Repeater {
                        model: home.topPlaylists

                        HomePlaylistCard {
                            required property var modelData
                            playlist: modelData
                            width: playlistGrid.width / 2
                            height: 100
                            onOpened: BasicConfig.openPlaylistDetail(modelData.global_collection_id || "",
                                                                     specialname, imgurl, intro)
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 12

                Row {
                    spacing: 10

                    TintedIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        source: "qrc:/image/jingxuan_xuanzhong.png"
                        color: AppTheme.accentText
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("热门推荐")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 18
                        font.bold: true
                        color: AppTheme.textPrimary
                    }
                }

                Grid {
                    id: songGrid
                    objectName: "topSongGrid"
                    width: parent.width
                    columns: home.topSongColumns

                    Repeater {
                        model: home.topSongs

                        HomeTopSongCard {
                            required property var modelData
                            song: modelData
                            width: songGrid.width / home.topSongColumns
                            height: width + 50
                            playing: home.playingHash !== "" && modelData.songhash === home.playingHash
                            onActivated: home.activateTopSong(modelData)
                        }
                    }
                }
            }
        }
    }
}
