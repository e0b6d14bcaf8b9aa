import QtQuick
import MireloUi
import "../Bottompage/PlayerFormat.js" as PlayerFormat

// One song of the recently-played page, fading in when new to the list.
SongRow {
    id: row

    property int position: 0
    property string duration
    property bool together: false
    property bool roomAvailable: false
    property bool fresh: true
    property bool liked: false

    // The row has decided whether to fade in.
    signal shown
    signal playRequested
    signal addRequested
    signal addToRoomRequested
    signal likeRequested

    number: position + 1
    durationText: PlayerFormat.recentDuration(duration)
    initialName: "recentRowInitial"
    titleName: "recentRowTitle"
    actionsName: "recentRowActions"
    durationName: "recentRowDuration"
    actionCount: together ? 2 : 3 + (roomAvailable ? 1 : 0)
    opacity: 0
    onActivated: together ? addToRoomRequested() : playRequested()

    // Only a row new to the list fades in; a row made again for a song
    // already shown (after scrolling, for example) appears at once.
    Component.onCompleted: {
        if (fresh)
            fadeIn.start()
        else
            opacity = 1
        shown()
    }

    NumberAnimation {
        id: fadeIn
        target: row
        property: "opacity"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.OutCubic
    }

    SongActionButton {
        objectName: "recentPlay"
        visible: !row.together
        iconSource: "qrc:/image/playnow.png"
        toolTip: qsTr("立即播放")
        onClicked: row.playRequested()
    }
    SongActionButton {
        objectName: "recentAdd"
        visible: !row.together
        iconSource: "qrc:/image/addplaylist.png"
        toolTip: qsTr("添加到播放列表")
        onClicked: row.addRequested()
    }
    SongActionButton {
        objectName: "recentAddToRoom"
        visible: row.roomAvailable || row.together
        iconSource: "qrc:/image/yinle.png"
        toolTip: qsTr("添加到一起听")
        onClicked: row.addToRoomRequested()
    }
    SongActionButton {
        objectName: "recentLike"
        iconSource: row.liked ? "qrc:/image/addlove_fill.png" : "qrc:/image/addlove.png"
        idleIconColor: row.liked ? AppTheme.accent : AppTheme.iconDefault
        toolTip: row.liked ? qsTr("从我喜欢中移除") : qsTr("加入我喜欢")
        onClicked: row.likeRequested()
    }
}
