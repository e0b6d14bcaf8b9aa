import QtQuick
import MireloUi
import "Formats.js" as Formats

// One search result, with its actions while hovered.
SongRow {
    id: row

    // Place in the list (0-based) and the song map shown.
    property int rowIndex: 0
    property var song: ({})
    readonly property string songname: song.songname || ""
    readonly property string singername: song.singername || ""
    readonly property string duration: song.duration || ""
    readonly property string album_name: song.album_name || ""
    readonly property string songhash: song.songhash || ""
    readonly property string union_cover: song.union_cover || ""

    property bool togetherMode: false
    property bool roomConnected: false
    property bool liked: false
    readonly property int fadeInMs: 280

    signal playNow
    signal addToQueue
    signal addToTogether
    signal toggleLike

    objectName: "resultRow"
    number: rowIndex + 1
    title: songname
    singer: singername
    cover: union_cover
    album: album_name
    durationText: Formats.resultDuration(duration)
    titleName: "resultTitle"
    durationName: "resultDuration"
    actionCount: togetherMode ? 2 : 3 + (roomConnected ? 1 : 0)
    onActivated: togetherMode ? addToTogether() : playNow()

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: row.fadeInMs
        easing.type: Easing.OutCubic
    }

    SongActionButton {
        objectName: "playNowButton"
        visible: !row.togetherMode
        iconSource: "qrc:/image/playnow.png"
        toolTip: qsTr("立即播放")
        onClicked: row.playNow()
    }

    SongActionButton {
        objectName: "addToQueueButton"
        visible: !row.togetherMode
        iconSource: "qrc:/image/addplaylist.png"
        toolTip: qsTr("添加到播放列表")
        onClicked: row.addToQueue()
    }

    SongActionButton {
        objectName: "addToTogetherButton"
        visible: row.roomConnected || row.togetherMode
        iconSource: "qrc:/image/yinle.png"
        toolTip: qsTr("添加到一起听")
        onClicked: row.addToTogether()
    }

    SongActionButton {
        objectName: "likeButton"
        iconSource: row.liked ? "qrc:/image/addlove_fill.png" : "qrc:/image/addlove.png"
        idleIconColor: row.liked ? AppTheme.accent : AppTheme.iconDefault
        toolTip: row.liked ? qsTr("从我喜欢中移除") : qsTr("加入我喜欢")
        onClicked: row.toggleLike()
    }
}
