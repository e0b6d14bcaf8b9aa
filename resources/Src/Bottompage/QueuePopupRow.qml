import QtQuick
import "../BasicConfig"
import "PlayerFormat.js" as PlayerFormat

// One song of the queue popup.
Rectangle {
    id: row

    property int rowIndex: 0
    property string title
    property string singer
    property string duration
    property bool current: false
    property bool removable: true
    readonly property alias hovered: rowHover.hovered

    signal playRequested(int index)
    signal removeRequested(int index)

    height: 44
    color: current ? AppTheme.accentDim : (hovered ? AppTheme.bgCardHover : "transparent")

    HoverHandler {
        id: rowHover
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.playRequested(row.rowIndex)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 8

        Item {
            width: 24
            height: parent.height

            Text {
                anchors.centerIn: parent
                text: row.current ? "♪" : String(row.rowIndex + 1)
                font.family: AppTheme.fontFamily
                font.pixelSize: row.current ? 14 : 12
                color: row.current ? AppTheme.accent : AppTheme.textMuted
            }
        }

        Column {
            width: row.width - 98
            anchors.verticalCenter: parent.verticalCenter

            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: row.current ? AppTheme.accent : AppTheme.textPrimary
            }
            Text {
                width: parent.width
                text: row.singer
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                color: AppTheme.textMuted
            }
        }

        Text {
            objectName: "queuePopupRowDuration"
            anchors.verticalCenter: parent.verticalCenter
            text: PlayerFormat.popupDuration(row.duration)
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            color: AppTheme.textDim
        }

        Rectangle {
            objectName: "queuePopupRowDelete"
            visible: row.removable
            width: 24
            height: 24
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            color: deleteArea.containsMouse ? AppTheme.bgCardHover : "transparent"

            Text {
                anchors.centerIn: parent
                text: "×"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                color: deleteArea.containsMouse ? AppTheme.accent : AppTheme.textMuted
            }

            MouseArea {
                id: deleteArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.removeRequested(row.rowIndex)
            }
        }
    }
}
