import QtQuick
import "../BasicConfig"

Item {
    objectName: "bottompage"

    Text {
        anchors.centerIn: parent
        text: "播放栏"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
