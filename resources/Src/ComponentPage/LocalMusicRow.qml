import QtQuick
import MireloUi

// One song of the queue page. The current song shows the playing mark and
// offers no actions; in together mode only adding to the room is offered.
SongRow {
    id: row

    property int position: 0
    property string duration
    property bool together: false
    property bool liked: false

    signal playRequested
    signal addToRoomRequested
    signal likeRequested

    number: position + 1
    durationText: duration
    numberName: "localMusicRowPosition"
    playingName: "localMusicRowPlaying"
    titleName: "localMusicRowTitle"
    actionsName: "localMusicRowActions"
    durationName: "localMusicRowDuration"
    actionsAllowed: !current
    actionCount: 2
    onActivated: together ? addToRoomRequested() : playRequested()

    SongActionButton {
        objectName: "localMusicPlayNow"
        visible: !row.together
        iconSource: "qrc:/image/playnow.png"
        toolTip: qsTr("立即播放")
        onClicked: row.playRequested()
    }
    SongActionButton {
        objectName: "localMusicFavourite"
        visible: !row.together
        iconSource: row.liked ? "qrc:/image/addlove_fill.png" : "qrc:/image/addlove.png"
        idleIconColor: row.liked ? AppTheme.accent : AppTheme.iconDefault
        toolTip: row.liked ? qsTr("从我喜欢中移除") : qsTr("加入我喜欢")
        onClicked: row.likeRequested()
    }
    SongActionButton {
        objectName: "localMusicAddToRoom"
        visible: row.together
        iconSource: "qrc:/image/yinle.png"
        toolTip: qsTr("添加到一起听")
        onClicked: row.addToRoomRequested()
    }
}
