import QtQuick
import "../BasicConfig"

Item {
    objectName: "togethermusic"

    Text {
        anchors.centerIn: parent
        text: "一起听歌房间"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
