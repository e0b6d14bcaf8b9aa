import QtQuick
import MireloUi

// The room page: who is here, the chat and activity timeline, the chat input
// and the room's queue.
Item {
    id: page

    // Values of the client's connection state.
    readonly property int stateDisconnected: 0
    readonly property int stateConnected: 2

    property var onlineUsers: []
    property int onlineCount: 0
    property var messages: Controllers.websocket ? Controllers.websocket.messages : []
    property var confirmedMsgIds: ({})
    property int prevMsgCount: 0
    property bool firstLoad: true
    property bool bannerShown: false
    property string bannerText: ""

    function _resetTimeline() {
        firstLoad = true
        prevMsgCount = 0
        confirmedMsgIds = {}
    }

    function _followMessages() {
        if (firstLoad) {
            if (messages.length > 0) {
                prevMsgCount = messages.length
                firstLoad = false
            }
            return
        }
        settleTimer.restart()
    }

    objectName: "togethermusic"
    clip: true

    onMessagesChanged: _followMessages()

    Component.onCompleted: {
        if (Controllers.websocket.connected)
            Controllers.websocket.requestClientList()
        _followMessages()
        timeline.scrollToEnd()
    }

    Timer {
        id: settleTimer
        interval: 500
        onTriggered: page.prevMsgCount = page.messages.length
    }

    Connections {
        target: Controllers.websocket
        ignoreUnknownSignals: true

        function onMessageConfirmed(msgId) {
            const ids = Object.assign({}, page.confirmedMsgIds)
            ids[msgId] = true
            page.confirmedMsgIds = ids
        }
        function onConnectionStateChanged(state) {
            if (state === page.stateDisconnected) {
                page.bannerText = qsTr("连接已断开，正在退出房间...")
                page.bannerShown = true
                page._resetTimeline()
            } else if (state === page.stateConnected) {
                page.bannerShown = false
                page._resetTimeline()
            }
        }
        function onConnectFail() {
            page.bannerText = qsTr("连接失败，请检查网络后重新加入房间")
            page.bannerShown = true
        }
        function onClientListUpdated(json) {
            if (!json || !Array.isArray(json.client_list))
                return
            page.onlineUsers = json.client_list.slice()
            page.onlineCount = page.onlineUsers.length
        }
    }

    Connections {
        target: Controllers.playlistmanager
        ignoreUnknownSignals: true

        function onTogetherplaylistUpdated() {
            drawer.reloadSongs()
        }
    }

    Rectangle {
        id: banner
        objectName: "roomBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.bannerShown ? 36 : 0
        clip: true
        color: AppTheme.warningColorDim

        Behavior on height {
            NumberAnimation {
                duration: 200
            }
        }

        Text {
            objectName: "roomBannerText"
            anchors.centerIn: parent
            text: page.bannerText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.warningColor
        }
    }

    RoomTopBar {
        id: topBar
        objectName: "roomTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: banner.bottom
        z: 3
        memberCount: page.onlineCount
        members: page.onlineUsers
        onLeaveRequested: leaveDialog.open()
    }

    // The timeline ends where the queue drawer begins, so that no line is
    // hidden under it.
    RoomTimeline {
        id: timeline
        anchors.left: parent.left
        anchors.right: drawer.left
        anchors.top: topBar.bottom
        anchors.bottom: inputBar.top
        anchors.leftMargin: AppTheme.spacingXL
        anchors.rightMargin: AppTheme.spacingXL
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        model: page.messages
        animateFrom: page.prevMsgCount
        animationsEnabled: !page.firstLoad
        confirmedIds: page.confirmedMsgIds
        onRetryRequested: function (msgId) {
            Controllers.websocket.retryMessage(msgId)
        }
    }

    RoomInputBar {
        id: inputBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: AppTheme.spacingXL
        anchors.rightMargin: AppTheme.spacingXL
        onSendRequested: function (text) {
            Controllers.websocket.sendChatMessage(text)
        }
    }

    RoomQueueDrawer {
        id: drawer
        objectName: "queueDrawer"
        anchors.top: topBar.bottom
        anchors.bottom: inputBar.top
        x: open ? page.width - width : page.width - 26
        z: 2

        Behavior on x {
            NumberAnimation {
                duration: 280
                easing.type: Easing.OutCubic
            }
        }
    }

    RoomLeaveDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        onLeaveConfirmed: Controllers.websocket.disconnectFromServer()
    }
}
