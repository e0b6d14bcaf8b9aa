pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// The active rooms of the room server, with a refresh button and an empty state.
Column {
    id: section

    readonly property var rooms: Controllers.websocket ? Controllers.websocket.roomList : []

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
            text: qsTr("当前活跃房间")
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: AppTheme.textPrimary
        }

        CircleIconButton {
            objectName: "roomListRefreshButton"
            toolTip: qsTr("刷新")
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            iconSize: 12
            iconSource: "qrc:/image/shuaxin.png"
            onClicked: Controllers.websocket.fetchRoomList()
        }
    }

    Item {
        width: parent.width
        height: roomListEmpty.height + 2 * AppTheme.spacingXL
        visible: section.rooms.length === 0

        EmptyState {
            id: roomListEmpty
            objectName: "roomListEmpty"
            anchors.centerIn: parent
            title: qsTr("暂无活跃房间")
            hint: qsTr("输入房间号创建一个吧")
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
