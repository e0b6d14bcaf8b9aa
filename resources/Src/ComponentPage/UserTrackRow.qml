import QtQuick
import "../BasicConfig"
import "Formats.js" as Formats

// One track of the user's playlist: number or playing mark, cover, title and
// singer, hover actions, album and duration.
Rectangle {
    id: row

    property var song: ({})
    property int number: 1
    property real pageWidth: 800
    property bool togetherMode: false
    property bool playing: false
    readonly property bool hovered: hover.hovered
    readonly property color darkIdleIcon: "#FFFFFF"
    readonly property color darkPlayHoverIcon: AppTheme.infoColor

    signal playNow
    signal addToQueue
    signal addToRoom

    objectName: "userTrackRow"
    height: 60
    radius: 5
    color: hovered || playing ? AppTheme.bgCardHover : "transparent"

    HoverHandler {
        id: hover
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 15

        Item {
            width: 25
            height: parent.height

            Text {
                anchors.centerIn: parent
                visible: !row.playing
                text: Formats.twoDigits(row.number)
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                color: AppTheme.textMuted
            }

            AnimatedImage {
                objectName: "trackPlayingAnimation"
                anchors.centerIn: parent
                width: 25
                height: 25
                visible: row.playing
                // A hidden or minimised window keeps no animation ticking.
                playing: visible && Window.visibility !== Window.Hidden
                         && Window.visibility !== Window.Minimized
                source: visible ? "qrc:/image/isplaying.gif" : ""
            }
        }

        RoundedImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            decodeSize: 80
            source: row.song.cover || ""
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.pageWidth * 0.35
            spacing: 4

            Text {
                objectName: "userTrackTitle"
                width: parent.width
                text: row.song.songname || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: row.playing ? AppTheme.accentPlaying : AppTheme.textPrimary
                textFormat: Text.PlainText
            }

            Text {
                width: parent.width
                text: row.song.singername || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: row.playing ? AppTheme.accentPlaying : AppTheme.textMuted
                textFormat: Text.PlainText
            }
        }

        Item {
            width: row.togetherMode ? 34 : 68
            height: parent.height

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                visible: row.hovered && !row.playing

                SongActionButton {
                    objectName: "userPlayNowButton"
                    visible: !row.togetherMode
                    width: 30
                    height: 30
                    iconSize: 14
                    iconSource: "qrc:/image/playnow.png"
                    darkIconColor: row.darkIdleIcon
                    darkIconHoverColor: row.darkPlayHoverIcon
                    onClicked: row.playNow()
                }

                SongActionButton {
                    objectName: "userAddToQueueButton"
                    visible: !row.togetherMode
                    width: 30
                    height: 30
                    iconSize: 14
                    iconSource: "qrc:/image/addplaylist.png"
                    darkIconColor: row.darkIdleIcon
                    darkIconHoverColor: AppTheme.accent
                    onClicked: row.addToQueue()
                }

                SongActionButton {
                    objectName: "userAddToRoomButton"
                    visible: row.togetherMode
                    width: 30
                    height: 30
                    iconSize: 14
                    iconSource: "qrc:/image/yinle.png"
                    darkIconColor: row.darkIdleIcon
                    darkIconHoverColor: AppTheme.accent
                    onClicked: row.addToRoom()
                }
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.pageWidth * 0.2
            text: row.song.album_name || ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textPrimary
            textFormat: Text.PlainText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.song.duration || ""
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
    }
}
