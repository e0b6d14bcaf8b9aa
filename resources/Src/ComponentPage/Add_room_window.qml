import QtQuick
import "../BasicConfig"

Item {
    objectName: "Add_room_window"

    Text {
        anchors.centerIn: parent
        text: "加入房间"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
