import QtQuick
import "../BasicConfig"

// What the recently-played page shows before anything was played (and the
// favourites page before anything was liked).
Column {
    id: empty

    property string title: "还没有播放记录"
    property string hint: "播放过的歌曲会出现在这里"

    spacing: 10

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        radius: width / 2
        color: AppTheme.isDark ? AppTheme.accentDim : "#10FF8A80"

        Text {
            anchors.centerIn: parent
            text: "♪"
            font.family: AppTheme.fontFamily
            font.pixelSize: 28
            color: AppTheme.accent
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: empty.title
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textMuted
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: empty.hint
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        color: AppTheme.textDim
    }
}
