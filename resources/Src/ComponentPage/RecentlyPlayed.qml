import QtQuick
import "../BasicConfig"

Item {
    objectName: "RecentlyPlayed"

    Text {
        anchors.centerIn: parent
        text: "最近播放"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
