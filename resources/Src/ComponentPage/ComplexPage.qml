import QtQuick
import "../BasicConfig"

Item {
    objectName: "ComplexPage"

    Text {
        anchors.centerIn: parent
        text: "搜索结果列表"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
