import QtQuick
import "../ToolWindow/Shaped.js" as Shaped
import MireloUi

// One active room of the room list; a click anywhere on it asks to join.
Rectangle {
    id: card

    property var room: ({})
    readonly property string roomId: room.room_id !== undefined ? String(room.room_id) : ""
    readonly property string coverUrl: room.cover_url ? String(room.cover_url) : ""
    readonly property string songTitle: room.current_song ? String(room.current_song) : ""
    readonly property string singer: room.singername ? String(room.singername) : ""
    readonly property int memberCount: Number(room.member_count) || 0
    readonly property alias hovered: cardArea.containsMouse

    signal joinRequested(string roomId)

    width: 480
    height: 64
    radius: AppTheme.radiusMedium
    color: hovered ? AppTheme.bgCardHover : AppTheme.bgCard
    border.width: 1
    border.color: AppTheme.borderDefault
    gradient: AppTheme.isDark ? null : lightFill

    Gradient {
        id: lightFill
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: AppTheme.roomCardStart
        }
        GradientStop {
            position: 1
            color: AppTheme.roomCardEnd
        }
    }

    Rectangle {
        visible: !AppTheme.isDark
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: parent.height - 2 * card.radius
        radius: width / 2
        color: AppTheme.accent
        opacity: 0.5
    }

    MouseArea {
        id: cardArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.joinRequested(card.roomId)
    }

    Row {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingMedium
        spacing: AppTheme.spacingMedium

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40

            Rectangle {
                id: placeholder
                anchors.fill: parent
                radius: AppTheme.radiusSmall
                color: AppTheme.accentDim
                visible: cover.status !== Image.Ready

                Text {
                    anchors.centerIn: parent
                    text: card.roomId !== "" ? card.roomId.charAt(0) : "#"
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    color: AppTheme.accentText
                }
            }

            Image {
                id: cover
                anchors.fill: parent
                source: Shaped.round(card.coverUrl, placeholder.radius, width)
                sourceSize.width: 80
                sourceSize.height: 80
                asynchronous: true
                visible: status === Image.Ready
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - badge.width - joinButton.width - 3 * parent.spacing
            spacing: AppTheme.spacingTiny

            Text {
                width: parent.width
                text: qsTr("房间 %1").arg(card.roomId)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: AppTheme.textPrimary
            }

            Text {
                width: parent.width
                text: card.songTitle === "" ? qsTr("空闲中") : (card.singer === "" ? card.songTitle : card.songTitle + " - " + card.singer)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: AppTheme.textMuted
            }
        }

        Rectangle {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            width: countText.implicitWidth + 2 * AppTheme.spacingSmall
            height: 22
            radius: height / 2
            color: AppTheme.accentDim

            Text {
                id: countText
                anchors.centerIn: parent
                text: qsTr("%n人", "", card.memberCount)
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                color: AppTheme.accentText
            }
        }

        RoomGradientButton {
            id: joinButton
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 28
            text: qsTr("加入")
            onClicked: card.joinRequested(card.roomId)
        }
    }
}
