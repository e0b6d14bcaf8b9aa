import QtQuick
import "../BasicConfig"

Item {
    objectName: "LocalMusic"

    Text {
        anchors.centerIn: parent
        text: "播放列表"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
