import QtQuick
import MireloUi

// One track of the user's playlist, with its actions while hovered.
SongRow {
    id: row

    property var song: ({})
    property bool togetherMode: false
    property bool playing: false

    signal playNow
    signal addToQueue
    signal addToRoom

    objectName: "userTrackRow"
    title: song.songname || ""
    singer: song.singername || ""
    cover: song.cover || ""
    album: song.album_name || ""
    durationText: song.duration || ""
    current: playing
    playingName: "trackPlayingAnimation"
    titleName: "userTrackTitle"
    actionsAllowed: !playing
    actionCount: 2
    onActivated: togetherMode ? addToRoom() : playNow()

    SongActionButton {
        objectName: "userPlayNowButton"
        visible: !row.togetherMode
        iconSource: "qrc:/image/playnow.png"
        toolTip: qsTr("立即播放")
        onClicked: row.playNow()
    }

    SongActionButton {
        objectName: "userAddToQueueButton"
        visible: !row.togetherMode
        iconSource: "qrc:/image/addplaylist.png"
        toolTip: qsTr("添加到播放列表")
        onClicked: row.addToQueue()
    }

    SongActionButton {
        objectName: "userAddToRoomButton"
        visible: row.togetherMode
        iconSource: "qrc:/image/yinle.png"
        toolTip: qsTr("添加到一起听")
        onClicked: row.addToRoom()
    }
}
