import QtQuick
import MireloUi

// The login dialog: mobile number, SMS code with a resend cooldown, login.
DialogFrame {
    id: dialog

    property UserManager users: Controllers.userManager
    property string errorMsg: ""
    property int cooldown: 0
    // The answers this dialog waits for: the account signals reach every
    // login dialog of the window, and only the one that asked reacts.
    property int pendingCodeRequests: 0
    property bool awaitingLogin: false

    readonly property int mobileLength: 11
    readonly property int codeLength: 6
    readonly property int cooldownSeconds: 60
    readonly property bool busy: users ? users.isLoading === true : false

    function sendCode() {
        if (cooldown > 0)
            return
        const mobile = mobileField.text.trim()
        if (mobile.length !== mobileLength) {
            errorMsg = qsTr("请输入正确的手机号")
            return
        }
        errorMsg = ""
        pendingCodeRequests += 1
        users.sendCaptcha(mobile)
    }

    function login() {
        if (busy)
            return
        const mobile = mobileField.text.trim()
        const code = codeField.text.trim()
        if (mobile.length !== mobileLength) {
            errorMsg = qsTr("请输入正确的手机号")
            return
        }
        if (code === "") {
            errorMsg = qsTr("请输入验证码")
            return
        }
        errorMsg = ""
        awaitingLogin = true
        users.loginByPhone(mobile, code)
    }

    objectName: "loginPopup"
    width: 360
    height: content.implicitHeight + 56

    onOpened: mobileField.forceActiveFocus()
    onClosed: errorMsg = ""

    Connections {
        target: dialog.users
        ignoreUnknownSignals: true

        function onCaptchaSent(success, msg) {
            if (dialog.pendingCodeRequests <= 0)
                return
            dialog.pendingCodeRequests -= 1
            if (success) {
                dialog.cooldown = dialog.cooldownSeconds
                cooldownTimer.restart()
            } else {
                dialog.errorMsg = msg
            }
        }
        function onLoginFailed(error) {
            if (!dialog.awaitingLogin)
                return
            dialog.awaitingLogin = false
            dialog.errorMsg = error
        }
        function onLoginSuccess() {
            if (!dialog.awaitingLogin)
                return
            dialog.awaitingLogin = false
            dialog.errorMsg = ""
            mobileField.clear()
            codeField.clear()
            dialog.close()
        }
    }

    Timer {
        id: cooldownTimer
        interval: 1000
        repeat: true
        onTriggered: {
            dialog.cooldown -= 1
            if (dialog.cooldown <= 0)
                stop()
        }
    }

    Item {
        anchors.fill: parent

        CircleIconButton {
            objectName: "loginCloseButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            z: 1
            toolTip: qsTr("关闭")
            iconSource: "qrc:/image/close_line.png"
            iconColor: AppTheme.textMuted
            onClicked: dialog.close()
        }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 28
            y: 28
            spacing: 16

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("登录Mirelo音乐")
                font.family: AppTheme.fontFamily
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.textPrimary
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("验证码登录，无需密码")
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textMuted
            }

            LoginField {
                id: mobileField
                objectName: "mobileField"
                width: parent.width
                placeholderText: qsTr("请输入手机号")
                inputMethodHints: Qt.ImhDialableCharactersOnly
                maximumLength: dialog.mobileLength
                onAccepted: codeField.forceActiveFocus()
            }

            Row {
                width: parent.width
                spacing: 10

                LoginField {
                    id: codeField
                    objectName: "codeField"
                    width: parent.width - sendButton.width - parent.spacing
                    placeholderText: qsTr("请输入验证码")
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: dialog.codeLength
                    onAccepted: dialog.login()
                }

                Rectangle {
                    id: sendButton
                    objectName: "sendCodeButton"
                    width: 110
                    height: 42
                    radius: AppTheme.radiusMedium
                    color: dialog.cooldown > 0 ? AppTheme.textMuted
                                               : (sendArea.containsMouse ? AppTheme.accentFillHover : AppTheme.accentFill)

                    Text {
                        objectName: "sendCodeText"
                        anchors.centerIn: parent
                        text: dialog.cooldown > 0 ? dialog.cooldown + "s" : qsTr("获取验证码")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.textOnAccent
                    }

                    MouseArea {
                        id: sendArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: dialog.cooldown > 0 ? Qt.ArrowCursor : Qt.PointingHandCursor
                        onClicked: dialog.sendCode()
                    }
                }
            }

            Text {
                objectName: "loginError"
                width: parent.width
                visible: dialog.errorMsg !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.errorMsg
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.errorColor
                textFormat: Text.PlainText
            }

            Rectangle {
                objectName: "loginButton"
                width: parent.width
                height: 42
                radius: AppTheme.radiusMedium
                color: dialog.busy ? AppTheme.textMuted
                                   : (loginArea.containsMouse ? AppTheme.accentFillHover : AppTheme.accentFill)

                Text {
                    objectName: "loginButtonText"
                    anchors.centerIn: parent
                    text: dialog.busy ? qsTr("登录中...") : qsTr("登录")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: AppTheme.textOnAccent
                }

                MouseArea {
                    id: loginArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: dialog.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
                    onClicked: dialog.login()
                }
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("使用酷狗音乐账号登录")
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: AppTheme.textDim
            }
        }
    }
}
