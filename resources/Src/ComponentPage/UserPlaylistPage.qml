import QtQuick
import "../BasicConfig"

Item {
    objectName: "UserPlaylistPage"

    Text {
        anchors.centerIn: parent
        text: "我的歌单"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
