import QtQuick
import MireloUi

// One of the user's playlists: cover, name and track count, and an arrow.
Rectangle {
    id: row

    property var modelData: ({})
    readonly property string name: modelData && modelData.name ? String(modelData.name) : ""

    signal opened

    objectName: "userPlaylistRow"
    height: 70
    radius: AppTheme.radiusSmall
    color: mouseArea.containsMouse ? AppTheme.bgCardHover : "transparent"

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 14

        RoundedImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 50
            radius: AppTheme.radiusSmall
            source: row.modelData.pic || ""
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 50 - 16 - 2 * parent.spacing
            spacing: 4

            Text {
                objectName: "userPlaylistName"
                width: parent.width
                text: row.name !== "" ? row.name : qsTr("未知歌单")
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                color: AppTheme.textPrimary
                textFormat: Text.PlainText
            }

            Text {
                text: qsTr("%n 首", "", Number(row.modelData.count) || 0)
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textMuted
                textFormat: Text.PlainText
            }
        }

        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            rotation: 180
            source: "qrc:/image/left_line.png"
            color: AppTheme.textMuted
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.opened()
    }
}
