import QtQuick

// Turns the listen-together client's connection events and notices into
// notices of the main window.
Connections {
    id: notices

    property NoteWindow notice
    // Values of the client's connection state.
    readonly property int connectingState: 1
    readonly property int connectedState: 2
    readonly property int connectedNoticeMs: 1000
    readonly property int serverNoticeMs: 1500

    ignoreUnknownSignals: true

    function onConnectionStateChanged(state) {
        if (state === connectedState)
            notice.showSuccess(qsTr("连接成功啦!"), connectedNoticeMs)
        else if (state === connectingState)
            notice.showLoading(qsTr("正在连接websocket服务器...."))
    }

    function onConnectFail() {
        notice.showError(qsTr("websocket 连接失败"))
    }

    function onServerNotice(message, mode) {
        if (mode === notice.modeLoading)
            notice.showLoading(message)
        else if (mode === notice.modeError)
            notice.showError(message)
        else
            notice.showSuccess(message, serverNoticeMs)
    }
}
