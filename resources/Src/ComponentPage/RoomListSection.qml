import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// The active rooms of the room server, with a refresh button and an empty state.
Column {
    id: section

    readonly property var rooms: websocket ? websocket.roomList : []

    signal joinRequested(string roomId)

    spacing: AppTheme.spacingMedium

    Item {
        width: parent.width
        height: 28

        Rectangle {
            id: headerBar
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: 16
            radius: width / 2
            color: AppTheme.accent
        }

        Text {
            anchors.left: headerBar.right
            anchors.leftMargin: AppTheme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            text: "当前活跃房间"
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: AppTheme.textPrimary
        }

        CircleIconButton {
            objectName: "roomListRefreshButton"
            toolTip: "刷新"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            iconSize: 12
            iconSource: "qrc:/image/shuaxin.png"
            onClicked: websocket.fetchRoomList()
        }
    }

    Column {
        objectName: "roomListEmpty"
        width: parent.width
        visible: section.rooms.length === 0
        topPadding: AppTheme.spacingXL
        bottomPadding: AppTheme.spacingXL
        spacing: AppTheme.spacingSmall

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            radius: width / 2
            color: AppTheme.accentDim

            Text {
                anchors.centerIn: parent
                text: "♫"
                font.family: AppTheme.fontFamily
                font.pixelSize: 24
                color: AppTheme.accent
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "暂无活跃房间"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textMuted
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "输入房间号创建一个吧"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.textDim
        }
    }

    Repeater {
        model: section.rooms

        RoomCard {
            required property var modelData
            required property int index
            objectName: "roomCard" + index
            width: section.width
            room: modelData
            onJoinRequested: function (roomId) {
                section.joinRequested(roomId)
            }
        }
    }
}
