pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "SongRows.js" as SongRows

// The play queue above the queue button: the room's list in together mode
// (without clearing or deleting), the user's queue otherwise.
Popup {
    id: popup

    property var songs: []
    property int currentIndex: -1
    property bool together: false

    signal clearRequested
    signal playRequested(int index, string songhash)
    signal removeRequested(int index)

    onSongsChanged: SongRows.sync(rows, songs)
    Component.onCompleted: SongRows.sync(rows, songs)

    ListModel {
        id: rows
    }

    width: 320
    height: 400
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: AppTheme.animFast
        }
        NumberAnimation {
            property: "scale"
            from: 0.9
            to: 1.0
            duration: AppTheme.animFast
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 100
        }
        NumberAnimation {
            property: "scale"
            from: 1.0
            to: 0.9
            duration: 100
        }
    }

    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgCard
        border.width: 1
        border.color: AppTheme.borderDefault
    }

    Item {
        id: header
        x: AppTheme.spacingLarge
        width: parent.width - 2 * AppTheme.spacingLarge
        height: 44

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("播放列表")
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: AppTheme.textPrimary
            }
            Text {
                objectName: "queuePopupCount"
                anchors.verticalCenter: parent.verticalCenter
                text: "(" + popup.songs.length + ")"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textMuted
            }
        }

        Text {
            objectName: "queuePopupClear"
            visible: !popup.together
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("清空")
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: clearArea.containsMouse ? AppTheme.accent : AppTheme.textMuted

            MouseArea {
                id: clearArea
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: popup.clearRequested()
            }
        }
    }

    Rectangle {
        id: line
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: AppTheme.borderDefault
    }

    ListView {
        id: list
        objectName: "queuePopupList"
        anchors.top: line.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rows

        delegate: QueuePopupRow {
            required property int index
            required property var model

            objectName: "queuePopupRow" + index
            rowIndex: index
            width: list.width
            title: model.title
            singer: model.singername
            duration: model.duration
            current: index === popup.currentIndex
            removable: !popup.together
            onPlayRequested: i => popup.playRequested(i, model.songhash)
            onRemoveRequested: i => popup.removeRequested(i)
        }
    }
}
