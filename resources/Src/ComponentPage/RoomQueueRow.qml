import QtQuick
import MireloUi

// One song of the room's queue, the adder's avatar on its cover.
SongRow {
    id: row

    property int position: 0
    property string adderAvatar: ""
    property string duration: ""

    signal playRequested
    signal toTopRequested
    signal removeRequested

    compact: true
    number: position + 1
    durationText: duration
    numberName: "queuePosition"
    playingName: "queuePlayingAnimation"
    titleName: "queueTitle"
    actionsName: "queueRowActions"
    actionsAllowed: !current
    onActivated: playRequested()

    coverData: Rectangle {
        objectName: "queueAdderAvatar"
        x: parent.width - width / 2 - 3
        y: parent.height - height / 2 - 3
        width: 16
        height: 16
        radius: height / 2
        color: AppTheme.bgCard
        visible: row.adderAvatar !== ""

        RoomAvatar {
            anchors.centerIn: parent
            width: 14
            height: 14
            source: row.adderAvatar
        }
    }

    SongActionButton {
        objectName: "queuePlayNow"
        implicitWidth: 24
        implicitHeight: 24
        iconSource: "qrc:/image/playnow.png"
        toolTip: qsTr("播放")
        onClicked: row.playRequested()
    }

    SongActionButton {
        objectName: "queueToTop"
        implicitWidth: 24
        implicitHeight: 24
        iconSource: "qrc:/image/totop.png"
        toolTip: qsTr("置顶")
        onClicked: row.toTopRequested()
    }

    SongActionButton {
        objectName: "queueRemove"
        implicitWidth: 24
        implicitHeight: 24
        iconSource: "qrc:/image/delete_line.png"
        toolTip: qsTr("移除")
        onClicked: row.removeRequested()
    }
}
