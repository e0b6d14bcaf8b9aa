import QtQuick
import "../BasicConfig"

Item {
    objectName: "musictogether"

    Text {
        anchors.centerIn: parent
        text: "一起听歌"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
