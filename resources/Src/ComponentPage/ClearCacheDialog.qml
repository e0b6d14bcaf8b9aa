import QtQuick
import QtQuick.Controls
import MireloUi

// Asks before the song cache is cleared.
Popup {
    id: dialog

    signal confirmed

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 320
    padding: 24
    modal: true
    focus: true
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

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: AppTheme.animFast
            easing.type: Easing.OutCubic
        }
    }

    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: AppTheme.animFast
            easing.type: Easing.InCubic
        }
    }

    onOpened: cancelButton.forceActiveFocus()

    Column {
        width: parent.width
        spacing: AppTheme.spacingMedium

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("确认清除缓存？")
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.textPrimary
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("已缓存的歌曲、歌词和封面将被删除（正在播放的歌曲除外），再次播放时需要重新下载")
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textMuted
        }

        Item {
            width: 1
            height: AppTheme.spacingSmall
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.spacingMedium

            SettingsButton {
                id: cancelButton
                objectName: "clearCacheCancelButton"
                width: 100
                implicitHeight: 36
                text: qsTr("取消")
                onClicked: dialog.close()
            }

            SettingsButton {
                objectName: "clearCacheConfirmButton"
                width: 100
                implicitHeight: 36
                text: qsTr("清除")
                danger: true
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
