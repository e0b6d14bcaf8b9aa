import QtQuick
import QtQuick.Controls
import MireloUi

// The join page: an invitation to log in, or the join card over the list of
// active rooms.
Item {
    id: page

    readonly property bool loggedIn: Controllers.userManager !== null
                                     && Controllers.userManager.isLoggedIn === true

    objectName: "Add_room_window"

    Component.onCompleted: {
        if (Controllers.websocket)
            Controllers.websocket.fetchRoomList()
    }

    LoginPage {
        id: loginPopup
        objectName: "roomLoginPopup"
    }

    EmptyState {
        objectName: "roomLoginInvite"
        anchors.centerIn: parent
        visible: !page.loggedIn
        prominent: true
        title: qsTr("请先登录酷狗账号")
        hint: qsTr("登录后即可加入房间，与其他人一起听歌")
        actionText: qsTr("去登录")
        actionName: "roomLoginButton"
        onActionClicked: loginPopup.open()
    }

    Flickable {
        objectName: "roomJoinContent"
        anchors.fill: parent
        visible: page.loggedIn
        contentWidth: width
        contentHeight: joinColumn.height + AppTheme.spacingXL
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: joinColumn
            anchors.horizontalCenter: parent.horizontalCenter
            width: 480
            topPadding: 30
            spacing: 24

            RoomJoinCard {
                id: joinCard
                objectName: "roomJoinCard"
            }

            RoomListSection {
                width: parent.width
                onJoinRequested: function (roomId) {
                    joinCard.join(roomId)
                }
            }
        }
    }
}
