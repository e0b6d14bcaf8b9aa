import QtQuick
import "../BasicConfig"

// Shown on the join page while nobody is logged in.
Column {
    id: invite

    signal loginRequested

    spacing: AppTheme.spacingXL

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 80
        height: 80
        radius: width / 2
        color: AppTheme.roomInviteCircle

        Text {
            anchors.centerIn: parent
            text: "♪"
            font.family: AppTheme.fontFamily
            font.pixelSize: 36
            color: AppTheme.accent
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "请先登录酷狗账号"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
        color: AppTheme.textPrimary
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "登录后即可加入房间，与其他人一起听歌"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
    }

    Rectangle {
        objectName: "roomLoginButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 180
        height: 46
        radius: height / 2
        color: loginArea.containsMouse ? AppTheme.accentFillHover : AppTheme.accentFill

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }

        Text {
            anchors.centerIn: parent
            text: "去登录"
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            color: AppTheme.textOnAccent
        }

        MouseArea {
            id: loginArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: invite.loginRequested()
        }
    }
}
