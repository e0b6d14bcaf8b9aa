import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "Formats.js" as Formats

// One search result: number, cover, title and singer, hover actions, album
// and duration, placed at fractions of the window width.
Rectangle {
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

    property real windowWidth: 1057
    property bool togetherMode: false
    property bool roomConnected: false
    property bool liked: false
    readonly property bool hovered: hover.hovered

    readonly property real titleX: windowWidth * 0.025 + 28 + 8 + 40 + 10
    readonly property real actionsX: windowWidth * 0.28
    readonly property real albumX: windowWidth * 0.48
    readonly property real durationRightMargin: windowWidth * 0.04
    readonly property int fadeInMs: 280

    signal playNow
    signal addToQueue
    signal addToTogether
    signal toggleLike

    objectName: "resultRow"
    height: 56
    radius: 8
    color: hovered ? AppTheme.bgCardHover : "transparent"

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: row.fadeInMs
        easing.type: Easing.OutCubic
    }

    HoverHandler {
        id: hover
    }

    Row {
        x: row.windowWidth * 0.025
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Text {
            width: 28
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: Formats.rowNumber(row.rowIndex)
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textMuted
        }

        RoundedImage {
            width: 40
            height: 40
            radius: 8
            decodeSize: 80
            placeholderColor: AppTheme.bgCard
            source: row.union_cover
        }
    }

    Column {
        x: row.titleX
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(row.windowWidth * 0.2, row.actionsX - row.titleX - 8)
        spacing: 4

        Text {
            objectName: "resultTitle"
            width: parent.width
            text: row.songname
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textPrimary
            textFormat: Text.PlainText
        }

        Text {
            width: parent.width
            text: row.singername
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
    }

    Row {
        x: row.actionsX
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        visible: row.hovered

        SongActionButton {
            objectName: "playNowButton"
            visible: !row.togetherMode
            iconSource: "qrc:/image/playnow.png"
            onClicked: row.playNow()
        }

        SongActionButton {
            objectName: "addToQueueButton"
            visible: !row.togetherMode
            iconSource: "qrc:/image/addplaylist.png"
            onClicked: row.addToQueue()
        }

        SongActionButton {
            objectName: "addToTogetherButton"
            visible: row.roomConnected || row.togetherMode
            iconSource: "qrc:/image/yinle.png"
            darkIconHoverColor: AppTheme.accent
            onClicked: row.addToTogether()
        }

        SongActionButton {
            objectName: "likeButton"
            iconSource: row.liked ? "qrc:/image/addlove_fill.png" : "qrc:/image/addlove.png"
            darkIconColor: row.liked ? AppTheme.accent : AppTheme.iconDefault
            darkIconHoverColor: AppTheme.accent
            Accessible.role: Accessible.Button
            Accessible.name: row.liked ? "取消喜欢" : "喜欢"
            ToolTip.visible: hovered
            ToolTip.text: row.liked ? "从我喜欢中移除" : "加入我喜欢"
            onClicked: row.toggleLike()
        }
    }

    Text {
        x: row.albumX
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(row.windowWidth * 0.28, durationText.x - 10 - row.albumX))
        text: row.album_name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
        textFormat: Text.PlainText
    }

    Text {
        id: durationText
        objectName: "resultDuration"
        anchors.right: parent.right
        anchors.rightMargin: row.durationRightMargin
        anchors.verticalCenter: parent.verticalCenter
        text: Formats.resultDuration(row.duration)
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
        textFormat: Text.PlainText
    }
}
