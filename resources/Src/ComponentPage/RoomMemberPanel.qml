pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// The members of the room, shown while the member pill is hovered.
Rectangle {
    id: panel

    property var members: []
    readonly property int rowHeight: 38

    width: 200
    height: Math.min(members.length * rowHeight + 64, 280)
    radius: AppTheme.radiusMedium
    color: AppTheme.bgOverlay
    border.width: 1
    border.color: AppTheme.dialogBorder

    Text {
        id: title
        x: AppTheme.spacingMedium
        y: AppTheme.spacingMedium
        text: qsTr("在线用户")
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        font.bold: true
        color: AppTheme.textPrimary
    }

    Rectangle {
        id: rule
        anchors.top: title.bottom
        anchors.topMargin: AppTheme.spacingSmall
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: AppTheme.spacingMedium
        anchors.rightMargin: AppTheme.spacingMedium
        height: 1
        color: AppTheme.borderSubtle
    }

    ListView {
        objectName: "roomMemberList"
        anchors.top: rule.bottom
        anchors.topMargin: AppTheme.spacingTiny
        anchors.bottom: parent.bottom
        anchors.bottomMargin: AppTheme.spacingTiny
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: AppTheme.spacingMedium
        anchors.rightMargin: AppTheme.spacingMedium
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.members

        delegate: Row {
            id: member

            required property var modelData
            height: panel.rowHeight
            spacing: AppTheme.spacingSmall

            RoomAvatar {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                source: member.modelData && member.modelData.avatar_url ? String(member.modelData.avatar_url) : ""
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 130
                text: member.modelData && member.modelData.nickname ? String(member.modelData.nickname)
                      : (member.modelData && member.modelData.userId ? String(member.modelData.userId) : qsTr("未知用户"))
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textPrimary
            }
        }
    }
}
