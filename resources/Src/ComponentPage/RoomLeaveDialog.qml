import QtQuick
import MireloUi

// Asks before leaving the room.
DialogFrame {
    id: dialog

    signal leaveConfirmed

    width: 300
    padding: 24

    Column {
        width: parent.width
        spacing: AppTheme.spacingMedium

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("确认离开房间？")
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.textPrimary
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("离开后将无法继续与好友同步听歌")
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
                    text: qsTr("取消")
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
                    text: qsTr("离开")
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
