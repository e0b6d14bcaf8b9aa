import QtQuick
import "../BasicConfig"
import "Formats.js" as Formats

// One track of a featured playlist, with its actions while hovered.
Rectangle {
    id: row

    // Place in the list (0-based) and the song map shown.
    property int rowIndex: 0
    property var track: ({})
    property bool togetherMode: false
    property bool playing: false
    readonly property bool hovered: hover.hovered
    readonly property color buttonColor: "#e94560"
    readonly property color buttonHoverColor: "#533483"

    signal playNow
    signal playNext
    signal addToRoom

    objectName: "detailTrackRow"
    height: 55
    radius: 8
    color: hovered ? AppTheme.bgCard : "transparent"

    Behavior on color {
        ColorAnimation {
            duration: 100
        }
    }

    HoverHandler {
        id: hover
    }

    Row {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12

        Text {
            id: numberColumn
            width: 30
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: row.playing ? "♪" : row.rowIndex + 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: row.playing ? AppTheme.accentPlaying : AppTheme.textMuted
        }

        RoundedImage {
            id: cover
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 6
            decodeSize: 80
            placeholderColor: AppTheme.bgCardHover
            source: row.track.union_cover || ""
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            // 260 px narrower than the row, and narrower still when the
            // actions would otherwise reach past the row's end.
            width: Math.min(row.width - 260,
                            content.width - numberColumn.width - cover.width - 3 * content.spacing
                            - (row.hovered ? actions.width : duration.width))
            spacing: 4

            Text {
                objectName: "trackTitle"
                width: parent.width
                text: row.track.songname || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: row.playing ? AppTheme.accentPlaying : AppTheme.textPrimary
                textFormat: Text.PlainText
            }

            Text {
                width: parent.width
                text: row.track.singername || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: AppTheme.textMuted
                textFormat: Text.PlainText
            }
        }

        Row {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: row.hovered

            PillButton {
                objectName: "trackPlayNowButton"
                visible: !row.togetherMode
                width: 66
                height: 26
                idleColor: row.buttonColor
                hoverColor: row.buttonHoverColor
                text: "立即播放"
                fontSize: 10
                onClicked: row.playNow()
            }

            PillButton {
                objectName: "trackPlayNextButton"
                visible: !row.togetherMode
                width: 76
                height: 26
                idleColor: "transparent"
                hoverColor: AppTheme.bgNavHover
                border.width: 1
                border.color: AppTheme.textMuted
                text: "下一首播放"
                textColor: AppTheme.textPrimary
                fontSize: 10
                onClicked: row.playNext()
            }

            PillButton {
                objectName: "trackAddToRoomButton"
                visible: row.togetherMode
                width: 80
                height: 26
                idleColor: row.buttonColor
                hoverColor: row.buttonHoverColor
                text: "添加到一起听"
                fontSize: 10
                onClicked: row.addToRoom()
            }
        }

        Text {
            id: duration
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.hovered
            text: row.track.duration || ""
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
    }
}
