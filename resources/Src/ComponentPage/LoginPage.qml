import QtQuick
import QtQuick.Controls
import "../BasicConfig"

Popup {
    id: dialog

    property string errorMsg: ""
    property int cooldown: 0

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 360
    height: 200
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle {
        color: AppTheme.dialogOverlay
    }

    background: Rectangle {
        radius: AppTheme.radiusLarge
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder
    }

    contentItem: Item {
        Text {
            anchors.centerIn: parent
            text: "登录Mirelo音乐"
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.textPrimary
        }
    }
}
