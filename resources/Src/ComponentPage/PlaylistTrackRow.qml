import QtQuick
import MireloUi

// One track of a featured playlist, with its actions while hovered.
SongRow {
    id: row

    // Place in the list (0-based) and the song map shown.
    property int rowIndex: 0
    property var track: ({})
    property bool togetherMode: false
    property bool playing: false

    signal playNow
    signal playNext
    signal addToRoom

    objectName: "detailTrackRow"
    number: rowIndex + 1
    title: track.songname || ""
    singer: track.singername || ""
    cover: track.union_cover || ""
    album: track.album_name || ""
    durationText: track.duration || ""
    current: playing
    titleName: "trackTitle"
    actionCount: 2
    onActivated: togetherMode ? addToRoom() : playNow()

    SongActionButton {
        objectName: "trackPlayNowButton"
        visible: !row.togetherMode
        iconSource: "qrc:/image/playnow.png"
        toolTip: qsTr("立即播放")
        onClicked: row.playNow()
    }

    SongActionButton {
        objectName: "trackPlayNextButton"
        visible: !row.togetherMode
        iconSource: "qrc:/image/playnext.png"
        toolTip: qsTr("下一首播放")
        onClicked: row.playNext()
    }

    SongActionButton {
        objectName: "trackAddToRoomButton"
        visible: row.togetherMode
        iconSource: "qrc:/image/yinle.png"
        toolTip: qsTr("添加到一起听")
        onClicked: row.addToRoom()
    }
}
