import QtQuick
import QtQuick.Controls
import MireloUi

// The join card: who joins, the room id, the connection status and the
// button that starts the connection.
Rectangle {
    id: card

    // Values of the client's connection state.
    readonly property int stateDisconnected: 0
    readonly property int stateConnecting: 1
    readonly property int stateConnected: 2
    readonly property int stateReconnecting: 3

    readonly property int connectionState: Controllers.websocket ? Controllers.websocket.connectionState : stateDisconnected
    readonly property bool idle: connectionState === stateDisconnected
    readonly property string avatarUrl: Controllers.userManager && Controllers.userManager.avatarUrl ? Controllers.userManager.avatarUrl : ""
    readonly property string nickname: Controllers.userManager && Controllers.userManager.nickname ? Controllers.userManager.nickname : ""
    property alias roomText: roomField.text
    property string statusText: ""
    property color statusColor: AppTheme.infoColor

    // Joins the room (a room card's id, or the field's text). Acts only while
    // no connection is being made or held.
    function join(roomId) {
        const room = roomId.trim()
        if (room === "") {
            BasicConfig.notice_error(qsTr("请输入房间号"))
            return
        }
        if (!idle)
            return
        roomField.text = room
        Controllers.websocket.setUrl(room, Controllers.userManager ? Controllers.userManager.userid : "")
    }

    function _showStatus(text, color) {
        statusText = text
        statusColor = color
    }

    // The address of the room being joined names the field's room.
    function _namesFieldRoom(url) {
        const room = roomField.text.trim()
        if (room === "")
            return false
        return [room, encodeURIComponent(room)].some(function (form) {
            const key = "roomid=" + form
            const at = url.indexOf(key)
            if (at < 0)
                return false
            const next = url.charAt(at + key.length)
            return next === "" || next === "&" || next === "#"
        })
    }

    width: 480
    height: content.height + 56
    radius: AppTheme.radiusLarge
    color: AppTheme.bgCard
    border.width: 1
    border.color: AppTheme.borderDefault
    gradient: AppTheme.isDark ? null : lightFill

    Gradient {
        id: lightFill
        GradientStop {
            position: 0
            color: AppTheme.joinCardTop
        }
        GradientStop {
            position: 1
            color: AppTheme.joinCardBottom
        }
    }

    Rectangle {
        visible: !AppTheme.isDark
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * card.radius
        height: 3
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 0.35
                color: AppTheme.accent
            }
            GradientStop {
                position: 0.65
                color: AppTheme.accentHover
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }

    Connections {
        target: Controllers.websocket
        ignoreUnknownSignals: true

        function onUrlChanged(url) {
            if (!card._namesFieldRoom(url))
                return
            Controllers.websocket.connectToServer()
            card._showStatus(qsTr("正在连接..."), AppTheme.infoColor)
        }
        function onConnectionStateChanged(state) {
            if (state === card.stateConnecting)
                card._showStatus(qsTr("正在连接服务器..."), AppTheme.infoColor)
            else if (state === card.stateConnected)
                card._showStatus(qsTr("已连接！正在同步房间数据..."), AppTheme.successColor)
            else if (state === card.stateReconnecting)
                card._showStatus(qsTr("连接断开，正在重连..."), AppTheme.warningColor)
        }
        function onConnectFail() {
            card._showStatus(qsTr("连接失败，请检查网络或稍后重试"), AppTheme.errorColor)
        }
        function onErrorOccurred(error) {
            card._showStatus(error, AppTheme.errorColor)
        }
    }

    Column {
        id: content
        anchors.top: parent.top
        anchors.topMargin: 28
        anchors.horizontalCenter: parent.horizontalCenter
        width: 400
        spacing: AppTheme.spacingLarge

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("加入房间，一起嗨歌吧！")
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.textPrimary
        }

        Rectangle {
            width: parent.width
            height: 52
            radius: AppTheme.radiusMedium
            color: AppTheme.bgInput

            Row {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spacingMedium
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.spacingMedium

                RoomAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    source: card.avatarUrl
                }

                Text {
                    objectName: "joinAccountText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 320
                    text: qsTr("%1  ·  将以该账号加入房间").arg(card.nickname)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: AppTheme.textMuted
                }
            }
        }

        TextField {
            id: roomField
            objectName: "roomIdField"
            width: parent.width
            height: 48
            enabled: card.idle
            maximumLength: 32
            placeholderText: qsTr("输入房间号，若无该房间将自动创建")
            placeholderTextColor: AppTheme.textPlaceholder
            horizontalAlignment: TextInput.AlignHCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textPrimary
            selectByMouse: true
            onAccepted: card.join(text)

            background: Rectangle {
                radius: AppTheme.radiusMedium
                color: AppTheme.bgInput
                border.width: roomField.activeFocus ? 2 : 1
                border.color: roomField.activeFocus ? AppTheme.accent : AppTheme.borderSubtle
            }
        }

        Text {
            objectName: "joinStatusText"
            width: parent.width
            visible: card.statusText !== ""
            text: card.statusText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: card.statusColor
        }

        RoomGradientButton {
            objectName: "joinRoomButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 46
            fontSize: 16
            fontBold: true
            text: card.connectionState === card.stateConnecting ? qsTr("连接中...") : qsTr("开始一起听！")
            opacity: card.connectionState === card.stateConnecting ? 0.6 : 1.0
            onClicked: card.join(roomField.text)

            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                }
            }
        }
    }
}
