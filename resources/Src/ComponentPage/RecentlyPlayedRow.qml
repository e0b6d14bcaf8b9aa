import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage/PlayerFormat.js" as PlayerFormat

// One song of the recently-played page, fading in when new to the list.
Rectangle {
    id: row

    property int position: 0
    property string title
    property string singer
    property string cover
    property string album
    property string duration
    property bool together: false
    property bool roomAvailable: false
    property real windowWidth: 1057
    property bool fresh: true
    property bool liked: false
    readonly property alias hovered: rowHover.hovered

    // The row has decided whether to fade in.
    signal shown
    signal playRequested
    signal addRequested
    signal addToRoomRequested
    signal likeRequested

    height: 56
    radius: AppTheme.radiusSmall
    color: hovered ? AppTheme.bgCardHover : "transparent"
    opacity: 0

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

    HoverHandler {
        id: rowHover
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 0.025 * row.windowWidth
        anchors.rightMargin: 0.05 * row.windowWidth
        spacing: AppTheme.spacingMedium

        Text {
            width: 30
            anchors.verticalCenter: parent.verticalCenter
            text: PlayerFormat.position(row.position)
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textMuted
        }

        Item {
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter

            Image {
                anchors.fill: parent
                visible: row.cover !== ""
                source: row.cover
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                sourceSize.width: 80
                sourceSize.height: 80
            }
            Text {
                objectName: "recentRowInitial"
                anchors.centerIn: parent
                visible: row.cover === ""
                text: row.title !== "" ? String.fromCodePoint(row.title.codePointAt(0)) : "♪"
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: AppTheme.accent
            }
        }

        Column {
            width: 0.2 * row.windowWidth
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Text {
                objectName: "recentRowTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.textPrimary
            }
            Text {
                width: parent.width
                text: row.singer
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: AppTheme.textMuted
            }
        }

        Row {
            objectName: "recentRowActions"
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingTiny
            visible: row.hovered

            SongRowActionButton {
                objectName: "recentPlay"
                visible: !row.together
                width: 28
                height: 28
                iconSize: 12
                iconSource: "qrc:/image/playnow.png"
                idleIconColor: AppTheme.iconDefault
                onClicked: row.playRequested()
            }
            SongRowActionButton {
                objectName: "recentAdd"
                visible: !row.together
                width: 28
                height: 28
                iconSize: 12
                iconSource: "qrc:/image/addplaylist.png"
                idleIconColor: AppTheme.iconDefault
                onClicked: row.addRequested()
            }
            SongRowActionButton {
                objectName: "recentAddToRoom"
                visible: row.roomAvailable || row.together
                width: 28
                height: 28
                iconSize: 12
                iconSource: "qrc:/image/yinle.png"
                idleIconColor: AppTheme.iconDefault
                hoverIconColor: AppTheme.accent
                onClicked: row.addToRoomRequested()
            }
            SongRowActionButton {
                objectName: "recentLike"
                width: 28
                height: 28
                iconSize: 12
                iconSource: row.liked ? "qrc:/image/addlove_fill.png" : "qrc:/image/addlove.png"
                idleIconColor: row.liked ? AppTheme.accent : AppTheme.iconDefault
                hoverIconColor: AppTheme.accent
                Accessible.role: Accessible.Button
                Accessible.name: row.liked ? "取消喜欢" : "喜欢"
                ToolTip.visible: hovered
                ToolTip.text: row.liked ? "从我喜欢中移除" : "加入我喜欢"
                onClicked: row.likeRequested()
            }
        }

        Text {
            width: 0.28 * row.windowWidth
            anchors.verticalCenter: parent.verticalCenter
            text: row.album
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textMuted
        }
    }

    Text {
        objectName: "recentRowDuration"
        anchors.right: parent.right
        anchors.rightMargin: 0.05 * row.windowWidth
        anchors.verticalCenter: parent.verticalCenter
        text: PlayerFormat.recentDuration(row.duration)
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
    }
}
