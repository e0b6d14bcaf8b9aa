import QtQuick
import "../BasicConfig"

Rectangle {
    objectName: "playingPage"
    color: AppTheme.bgContent
    radius: AppTheme.radiusXL

    Text {
        anchors.centerIn: parent
        text: "正在播放"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
