import QtQuick
import "../BasicConfig"

Item {
    objectName: "search"
    implicitWidth: 260
    implicitHeight: 36

    Text {
        anchors.centerIn: parent
        text: "搜索"
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textPlaceholder
    }
}
