pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "SongActions.js" as SongActions

// A featured playlist: header with cover, name, intro and play-all, then its
// tracks. The page is kept and reused; a new id loads the new tracks.
Item {
    id: detail

    readonly property Recommendation recommend: Controllers.recommendation
    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient together: Controllers.websocket
    readonly property bool togetherMode: player ? player.type === 1 : false
    readonly property string playingHash: player && player.currentSonghash ? player.currentSonghash : ""
    readonly property var tracks: recommend ? recommend.playlistTracksQml : []

    property string playlistId: BasicConfig.playlistDetailId
    property string playlistName: BasicConfig.playlistDetailName
    property string playlistCover: BasicConfig.playlistDetailCover
    property string playlistIntro: BasicConfig.playlistDetailIntro


    function loadTracks() {
        if (playlistId !== "" && recommend)
            recommend.fetchPlaylistTracks(playlistId)
    }

    function playAll() {
        if (SongActions.playAll(player, tracks))
            BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(playlistName))
    }

    objectName: "PlaylistDetailPage"

    Component.onCompleted: loadTracks()
    onPlaylistIdChanged: loadTracks()

    Row {
        id: header
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.leftMargin: 20
        width: parent.width - 20 - 30
        height: 150 - 10
        spacing: 15

        RoundedImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 110
            height: 110
            radius: AppTheme.radiusMedium
            decodeSize: 220
            mipmap: true
            placeholderColor: AppTheme.bgCard
            source: detail.playlistCover
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - 110 - header.spacing
            spacing: 8

            Text {
                objectName: "detailName"
                width: parent.width
                text: detail.playlistName
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.textPrimary
                textFormat: Text.PlainText
            }

            Text {
                objectName: "detailIntro"
                width: parent.width
                height: 40
                text: detail.playlistIntro
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textMuted
                textFormat: Text.PlainText
            }

            PlayAllButton {
                objectName: "detailPlayAllButton"
                visible: !detail.togetherMode
                onClicked: detail.playAll()
            }
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 150
        width: parent.width - 60
        height: 1
        color: AppTheme.bgNavHover
    }

    ListView {
        id: trackList
        objectName: "detailTrackList"
        anchors.fill: parent
        anchors.topMargin: 170
        clip: true
        spacing: 2
        model: detail.tracks
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ThinScrollBar {}

        delegate: PlaylistTrackRow {
            required property int index
            required property var modelData
            rowIndex: index
            track: modelData
            x: 30
            width: ListView.view.width - 60
            togetherMode: detail.togetherMode
            playing: detail.playingHash !== "" && modelData.songhash === detail.playingHash
            onPlayNow: {
                SongActions.playNow(detail.player, modelData)
                BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(modelData.songname))
            }
            onPlayNext: {
                SongActions.playNext(detail.player, modelData)
                BasicConfig.emitSongAdded(qsTr("已添加到下一首: %1").arg(modelData.songname))
            }
            onAddToRoom: SongActions.addToRoom(detail.together, modelData)
        }
    }
}
