import QtQuick
import MireloUi

// The room's id, its member count with the member list on hover, and the
// button to leave.
Item {
    id: bar

    property int memberCount: 0
    property var members: []
    readonly property alias memberPanelShown: panelHolder.visible

    signal leaveRequested

    height: 52

    Text {
        id: roomTitle
        objectName: "roomIdText"
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spacingXL
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 360)
        text: Controllers.websocket ? Controllers.websocket.Roomid : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
        color: AppTheme.textPrimary
    }

    Rectangle {
        id: pill
        objectName: "memberPill"
        anchors.left: roomTitle.right
        anchors.leftMargin: AppTheme.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        width: pillRow.width + 2 * AppTheme.spacingMedium
        height: 26
        radius: height / 2
        color: AppTheme.accentDim

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: height / 2
                color: AppTheme.successColor
            }

            Text {
                objectName: "memberCountText"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("%n 人在线", "", bar.memberCount)
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.accentText
            }
        }

        HoverHandler {
            id: pillHover
        }
    }

    // The panel hangs 6 px below the pill; the gap belongs to it so that the
    // pointer can move from the pill into the panel.
    Item {
        id: panelHolder
        anchors.top: pill.bottom
        anchors.left: pill.left
        width: memberPanel.width
        height: memberPanel.height + 6
        z: 20
        visible: pillHover.hovered || panelHover.hovered

        HoverHandler {
            id: panelHover
        }

        RoomMemberPanel {
            id: memberPanel
            objectName: "memberPanel"
            y: 6
            members: bar.members
        }
    }

    Rectangle {
        objectName: "leaveRoomButton"
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spacingXL
        anchors.verticalCenter: parent.verticalCenter
        width: 90
        height: 34
        radius: height / 2
        color: leaveArea.containsMouse ? AppTheme.dangerDim : "transparent"
        border.width: 1
        border.color: leaveArea.containsMouse ? AppTheme.errorColor : AppTheme.borderDefault

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }

        Text {
            anchors.centerIn: parent
            text: qsTr("离开房间")
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: leaveArea.containsMouse ? AppTheme.errorColor : AppTheme.textMuted
        }

        MouseArea {
            id: leaveArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.leaveRequested()
        }
    }
}
