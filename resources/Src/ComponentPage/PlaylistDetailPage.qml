import QtQuick
import "../BasicConfig"

Item {
    objectName: "PlaylistDetailPage"

    Text {
        anchors.centerIn: parent
        text: "歌单详情"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
