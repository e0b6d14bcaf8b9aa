pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi

// The account corner of the top bar: avatar and nickname with the user
// menu, then the messages, settings and theme buttons.
Row {
    id: loginStatus

    readonly property UserManager users: Controllers.userManager
    readonly property bool loggedIn: users ? users.isLoggedIn === true : false
    readonly property string avatarUrl: users && users.avatarUrl ? users.avatarUrl : ""
    // The user detail shown in the menu: the "data" member of a reply or of
    // the cached copy; null until one is known.
    property var userDetailData: null
    readonly property alias menu: userMenu

    function detailOf(data) {
        if (!data)
            return null
        return data.data !== undefined && data.data !== null ? data.data : data
    }

    function openLogin() {
        BasicConfig.loginRequested()
    }

    function avatarClicked() {
        if (!loggedIn) {
            openLogin()
            return
        }
        if (userMenu.opened)
            userMenu.close()
        else
            userMenu.open()
    }

    // Shows the cached detail at once and asks for a fresh one.
    function prepareMenu() {
        if (!loggedIn)
            return
        const cached = detailOf(users.loadCachedUserDetail())
        if (cached && Object.keys(cached).length > 0)
            userDetailData = cached
        users.fetchUserDetail()
    }

    objectName: "loginStatus"
    spacing: 10

    Connections {
        target: loginStatus.users
        ignoreUnknownSignals: true
        function onUserDetailReceived(data) {
            loginStatus.userDetailData = loginStatus.detailOf(data)
        }
        function onLoginStatusChanged() {
            // The next account must not see this one's region, signature or counts.
            if (!loginStatus.users.isLoggedIn) {
                loginStatus.userDetailData = null
                userMenu.close()
            }
        }
    }

    Rectangle {
        id: avatarButton
        objectName: "avatarButton"
        readonly property string toolTip: qsTr("账号")
        Accessible.role: Accessible.Button
        Accessible.name: toolTip
        ToolTip.visible: avatarArea.containsMouse
        ToolTip.delay: AppTheme.toolTipDelay
        ToolTip.text: toolTip
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: height / 2
        color: avatarArea.containsMouse ? AppTheme.iconButtonHover : "transparent"

        RoundedImage {
            anchors.centerIn: parent
            width: 26
            height: 26
            radius: height / 2
            visible: loginStatus.loggedIn && loginStatus.avatarUrl !== ""
            source: visible ? loginStatus.avatarUrl : ""
        }

        TintedIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: !(loginStatus.loggedIn && loginStatus.avatarUrl !== "")
            source: "qrc:/image/user_line.png"
            color: AppTheme.iconDefault
        }

        MouseArea {
            id: avatarArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: loginStatus.avatarClicked()
        }

        UserMenu {
            id: userMenu
            x: -100
            y: parent.height + 6
            status: loginStatus
            onAboutToShow: loginStatus.prepareMenu()
        }
    }

    Text {
        objectName: "nicknameText"
        Accessible.role: Accessible.Button
        Accessible.name: text
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 120)
        elide: Text.ElideRight
        text: loginStatus.users ? loginStatus.users.nickname : qsTr("未登录")
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: loginStatus.loggedIn ? AppTheme.textPrimary : AppTheme.textSecondary
        textFormat: Text.PlainText

        MouseArea {
            anchors.fill: parent
            cursorShape: loginStatus.loggedIn ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: {
                if (!loginStatus.loggedIn)
                    loginStatus.openLogin()
            }
        }
    }

    CircleIconButton {
        objectName: "messagesButton"
        toolTip: qsTr("消息")
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/image/mail_line.png"
    }

    CircleIconButton {
        objectName: "settingsButton"
        toolTip: qsTr("设置")
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/image/setting_line.png"
        Accessible.name: qsTr("设置")
        onClicked: BasicConfig.pushPage(BasicConfig.settingsPageUrl)
    }

    CircleIconButton {
        objectName: "themeButton"
        toolTip: AppTheme.isDark ? qsTr("切换到浅色主题") : qsTr("切换到深色主题")
        anchors.verticalCenter: parent.verticalCenter
        iconSource: AppTheme.isDark ? "qrc:/image/moon_line.png" : "qrc:/image/sun_line.png"
        onClicked: AppTheme.toggleTheme()
    }
}
