import QtQuick
import "../BasicConfig"

Item {
    objectName: "SearchresultPage"

    Text {
        anchors.centerIn: parent
        text: "搜索结果"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
