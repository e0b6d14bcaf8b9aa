import QtQuick
import QtQuick.Controls
import "../BasicConfig"

// Asks before leaving the room.
Popup {
    id: dialog

    signal leaveConfirmed

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 300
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
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 200
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "scale"
                from: 0.85
                to: 1
                duration: 200
                easing.type: Easing.OutBack
            }
        }
    }

    exit: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: 150
                easing.type: Easing.InCubic
            }
            NumberAnimation {
                property: "scale"
                from: 1
                to: 0.85
                duration: 150
                easing.type: Easing.InCubic
            }
        }
    }

    Column {
        width: parent.width
        spacing: AppTheme.spacingMedium

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "确认离开房间？"
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.textPrimary
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "离开后将无法继续与好友同步听歌"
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

            Rectangle {
                objectName: "leaveCancelButton"
                width: 100
                height: 36
                radius: height / 2
                color: cancelArea.containsMouse ? AppTheme.iconButtonHover : "transparent"
                border.width: 1
                border.color: AppTheme.borderDefault

                Text {
                    anchors.centerIn: parent
                    text: "取消"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.textSecondary
                }

                MouseArea {
                    id: cancelArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.close()
                }
            }

            Rectangle {
                objectName: "leaveConfirmButton"
                width: 100
                height: 36
                radius: height / 2
                color: confirmArea.containsMouse ? AppTheme.dangerHover : AppTheme.errorColor

                Behavior on color {
                    ColorAnimation {
                        duration: AppTheme.animFast
                    }
                }

                Text {
                    anchors.centerIn: parent
                    text: "离开"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.textOnAccent
                }

                MouseArea {
                    id: confirmArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        dialog.close()
                        dialog.leaveConfirmed()
                    }
                }
            }
        }
    }
}
