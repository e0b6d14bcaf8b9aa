import QtQuick
import QtQuick.Controls
import MireloUi

// Song name, singer, the turning cover and the favourite and download buttons.
Column {
    id: column

    property string title
    property string singer
    property url cover
    property color accent: "#FF6B6B"
    property bool spinning: false
    // Steps the turning cover (the player's position).
    property real tick: 0
    property bool liked: false
    // There is a song to like or save.
    property bool hasSong: true

    signal favouriteClicked
    signal downloadClicked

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
            iconSource: column.liked ? "qrc:/image/shoucang_fill.png" : "qrc:/image/shoucang.png"
            iconColor: column.liked ? "#FF6B6B" : "#FFFFFF"
            hoverIconColor: "#FF6B6B"
            opacity: column.hasSong ? 1.0 : 0.3
            Accessible.role: Accessible.Button
            Accessible.name: column.liked ? qsTr("取消喜欢") : qsTr("喜欢")
            ToolTip.visible: hovered
            ToolTip.text: column.liked ? qsTr("从我喜欢中移除") : qsTr("加入我喜欢")
            onClicked: {
                if (column.hasSong)
                    column.favouriteClicked()
            }
        }
        PlayingRoundButton {
            objectName: "playingDownload"
            width: 40
            height: 40
            iconSize: 22
            iconSource: "qrc:/image/xiazai.png"
            hoverIconColor: "#4FC3F7"
            opacity: column.hasSong ? 1.0 : 0.3
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("下载")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("保存到音乐文件夹")
            onClicked: {
                if (column.hasSong)
                    column.downloadClicked()
            }
        }
    }
}
