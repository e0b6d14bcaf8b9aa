import QtQuick
import "../BasicConfig"

// Song name, singer, the turning cover and the favourite and download marks.
Column {
    id: column

    property string title
    property string singer
    property url cover
    property color accent: "#FF6B6B"
    property bool spinning: false
    // Steps the turning cover (the player's position).
    property real tick: 0

    spacing: 8

    Text {
        objectName: "playingTitle"
        width: parent.width
        text: column.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
        color: "#FFFFFF"
    }
    Text {
        objectName: "playingSinger"
        width: parent.width
        text: column.singer
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        color: "#DDDDDD"
    }
    Item {
        width: 1
        height: 20
    }
    PlayingCoverDisc {
        objectName: "playingDisc"
        anchors.horizontalCenter: parent.horizontalCenter
        source: column.cover
        accent: column.accent
        spinning: column.spinning
        tick: column.tick
    }
    Item {
        width: 1
        height: 16
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 40

        PlayingRoundButton {
            objectName: "playingFavourite"
            width: 40
            height: 40
            iconSize: 22
            iconSource: "qrc:/image/shoucang.png"
            hoverIconColor: "#FF6B6B"
        }
        PlayingRoundButton {
            objectName: "playingDownload"
            width: 40
            height: 40
            iconSize: 22
            iconSource: "qrc:/image/xiazai.png"
            hoverIconColor: "#4FC3F7"
        }
    }
}
