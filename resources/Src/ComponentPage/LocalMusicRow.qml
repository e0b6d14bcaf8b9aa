import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage/PlayerFormat.js" as PlayerFormat

// One song of the queue page. The current song shows the playing animation
// and offers no actions; in together mode only adding to the room is offered.
Rectangle {
    id: row

    property int position: 0
    property string title
    property string singer
    property string cover
    property string album
    property string duration
    property bool current: false
    property bool together: false
    property real windowWidth: 1057
    property bool animate: true
    property bool liked: false
    readonly property alias hovered: rowHover.hovered

    signal playRequested
    signal addToRoomRequested
    signal likeRequested

    height: content.height + 25
    radius: 5
    color: hovered || current ? AppTheme.bgCardHover : "transparent"

    HoverHandler {
        id: rowHover
    }

    Row {
        id: content
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 15

        Item {
            width: 25
            height: 40

            Text {
                objectName: "localMusicRowPosition"
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.current
                text: PlayerFormat.position(row.position)
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                color: AppTheme.textMuted
            }

            AnimatedImage {
                objectName: "localMusicRowPlaying"
                anchors.centerIn: parent
                width: 25
                height: 25
                visible: row.current
                playing: row.current && row.animate
                source: row.current ? "qrc:/image/isplaying.gif" : ""
            }
        }

        Image {
            width: 40
            height: 40
            source: row.cover
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            sourceSize.width: 80
            sourceSize.height: 80
        }

        Column {
            width: 0.19 * row.windowWidth
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Text {
                objectName: "localMusicRowTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
            }
            Text {
                width: parent.width
                text: row.singer
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: row.current ? AppTheme.accentPlaying : AppTheme.textMuted
            }
        }
    }

    Row {
        objectName: "localMusicRowActions"
        anchors.left: content.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        visible: row.hovered && !row.current

        SongRowActionButton {
            objectName: "localMusicPlayNow"
            visible: !row.together
            iconSource: "qrc:/image/playnow.png"
            hoverIconColor: "#4FC3F7"
            onClicked: row.playRequested()
        }
        SongRowActionButton {
            objectName: "localMusicFavourite"
            visible: !row.together
            iconSource: row.liked ? "qrc:/image/addlove_fill.png" : "qrc:/image/addlove.png"
            idleIconColor: row.liked ? AppTheme.accent : "#FFFFFF"
            hoverIconColor: AppTheme.accent
            Accessible.role: Accessible.Button
            Accessible.name: row.liked ? "取消喜欢" : "喜欢"
            ToolTip.visible: hovered
            ToolTip.text: row.liked ? "从我喜欢中移除" : "加入我喜欢"
            onClicked: row.likeRequested()
        }
        SongRowActionButton {
            objectName: "localMusicAddToRoom"
            visible: row.together
            iconSource: "qrc:/image/yinle.png"
            hoverIconColor: AppTheme.accent
            onClicked: row.addToRoomRequested()
        }
    }

    Text {
        x: 0.4 * row.windowWidth
        width: 0.28 * row.windowWidth
        anchors.verticalCenter: parent.verticalCenter
        text: row.album
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textPrimary
    }

    Text {
        objectName: "localMusicRowDuration"
        anchors.right: parent.right
        anchors.rightMargin: 0.05 * row.windowWidth
        anchors.verticalCenter: parent.verticalCenter
        text: row.duration
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textMuted
    }
}
