import QtQuick
import "../BasicConfig"

Item {
    objectName: "loginStatus"
    implicitWidth: 60
    implicitHeight: 28

    Text {
        anchors.centerIn: parent
        text: "未登录"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textSecondary
    }
}
