pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import MireloUi

// The user menu under the avatar: profile, region, signature, social
// counts, birthday and occupation, and logout.
Popup {
    id: menu

    required property var status
    readonly property UserManager users: status.users
    readonly property var detail: status.userDetailData
    readonly property string avatarUrl: status.avatarUrl
    readonly property color shadowColor: "#40000000"
    readonly property color vipStart: "#FFD700"
    readonly property color vipEnd: "#FFA500"
    readonly property color vipText: "#333"

    function field(name) {
        if (!detail)
            return ""
        const value = detail[name]
        return value === undefined || value === null ? "" : String(value)
    }

    function count(name) {
        const value = detail ? Number(detail[name]) : 0
        return isNaN(value) ? 0 : value
    }

    function region() {
        if (!detail)
            return qsTr("加载中...")
        const province = field("province")
        const city = field("city")
        const parts = []
        if (province !== "")
            parts.push(province)
        if (city !== "" && city !== province)
            parts.push(city)
        return parts.length > 0 ? parts.join(" · ") : qsTr("未知地区")
    }

    objectName: "userMenu"
    width: 260
    padding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder
        // Qt Quick's software renderer draws no shader effects. The shadow also
        // waits for the renderer to be known: made any earlier, it creates an
        // OpenGL context, whose driver then stays loaded for good.
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                       && GraphicsInfo.api !== GraphicsInfo.Unknown
        layer.effect: DropShadow {
            verticalOffset: 4
            radius: AppTheme.radiusMedium
            samples: 25
            color: menu.shadowColor
        }
    }

    Column {
        width: menu.availableWidth
        spacing: 12

        Row {
            spacing: 12

            Item {
                width: 50
                height: 50

                RoundedImage {
                    anchors.fill: parent
                    radius: height / 2
                    visible: menu.avatarUrl !== ""
                    placeholderColor: AppTheme.bgInput
                    source: menu.avatarUrl
                }

                TintedIcon {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: menu.avatarUrl === ""
                    source: "qrc:/image/user_line.png"
                    color: AppTheme.iconDefault
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: menu.availableWidth - 62
                spacing: 6

                Row {
                    spacing: 6

                    Text {
                        objectName: "menuNickname"
                        width: Math.min(implicitWidth, menu.availableWidth - 62 - (vipBadge.visible ? 40 : 0))
                        elide: Text.ElideRight
                        text: menu.users ? menu.users.nickname : ""
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.textPrimary
                        textFormat: Text.PlainText
                    }

                    Rectangle {
                        id: vipBadge
                        objectName: "vipBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: menu.users ? menu.users.isVip === true : false
                        width: vipLabel.implicitWidth + 12
                        height: 18
                        radius: height / 2
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: menu.vipStart }
                            GradientStop { position: 1.0; color: menu.vipEnd }
                        }

                        Text {
                            id: vipLabel
                            anchors.centerIn: parent
                            text: "VIP"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 10
                            font.bold: true
                            color: menu.vipText
                        }
                    }
                }

                Text {
                    objectName: "menuRegion"
                    width: parent.width
                    elide: Text.ElideRight
                    text: menu.region()
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    color: AppTheme.textMuted
                    textFormat: Text.PlainText
                }
            }
        }

        Text {
            objectName: "menuSignature"
            width: menu.availableWidth
            visible: text !== ""
            text: menu.field("descri")
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.textSecondary
            textFormat: Text.PlainText
        }

        Row {
            width: menu.availableWidth

            Repeater {
                model: [
                    { "label": qsTr("关注"), "key": "follows" },
                    { "label": qsTr("粉丝"), "key": "fans" },
                    { "label": qsTr("好友"), "key": "friends" }
                ]

                Column {
                    required property var modelData
                    width: menu.availableWidth / 3
                    spacing: 2

                    Text {
                        objectName: "menuCount_" + parent.modelData.key
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: menu.count(parent.modelData.key)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: AppTheme.textPrimary
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: parent.modelData.label
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                        color: AppTheme.textMuted
                    }
                }
            }
        }

        Rectangle {
            width: menu.availableWidth
            height: 1
            color: AppTheme.borderSubtle
        }

        UserMenuFact {
            objectName: "menuBirthday"
            width: menu.availableWidth
            visible: menu.detail !== null && text !== ""
            icon: "qrc:/image/calendar.png"
            text: menu.field("birthday")
        }

        UserMenuFact {
            objectName: "menuOccupation"
            width: menu.availableWidth
            visible: menu.detail !== null && text !== ""
            icon: "qrc:/image/user_line.png"
            text: menu.field("occupation")
        }

        Rectangle {
            width: menu.availableWidth
            height: 1
            color: AppTheme.borderSubtle
        }

        Rectangle {
            objectName: "logoutRow"
            width: menu.availableWidth
            height: 32
            radius: AppTheme.radiusSmall
            color: logoutArea.containsMouse ? AppTheme.bgNavHover : "transparent"

            Text {
                anchors.centerIn: parent
                text: qsTr("退出登录")
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.errorColor
            }

            MouseArea {
                id: logoutArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    menu.close()
                    menu.users.logout()
                }
            }
        }
    }
}
