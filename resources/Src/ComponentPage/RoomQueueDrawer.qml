pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi

// The room's queue at the right of the room page, folded away behind its tab.
Item {
    id: drawer

    property bool open: true
    readonly property var songs: Controllers.playlistmanager ? Controllers.playlistmanager.togetherplaylist : []
    readonly property int currentIndex: Controllers.playlistmanager ? Controllers.playlistmanager.currentIndex : -1
    readonly property bool playing: Controllers.playlistmanager ? !Controllers.playlistmanager.isPaused : false

    // Rebuilds the rows from the player's room queue.
    function reloadSongs() {
        songList.model = null
        songList.model = Qt.binding(function () {
            return drawer.songs
        })
    }

    width: 380

    Rectangle {
        id: tab
        objectName: "queueDrawerTab"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 56
        radius: AppTheme.radiusSmall
        color: tabArea.containsMouse ? AppTheme.bgCardHover : AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder

        Text {
            anchors.centerIn: parent
            text: drawer.open ? "›" : "‹"
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.textSecondary
        }

        MouseArea {
            id: tabArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: drawer.open = !drawer.open
        }
    }

    Rectangle {
        id: panel
        objectName: "queuePanel"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 356
        radius: AppTheme.radiusMedium
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder

        // Keeps clicks and wheel turns from reaching the timeline beneath.
        MouseArea {
            anchors.fill: parent
            onWheel: function (wheel) {
                wheel.accepted = true
            }
        }

        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10

            Item {
                width: parent.width
                height: 28

                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: AppTheme.spacingSmall

                    Text {
                        anchors.baseline: countText.baseline
                        text: qsTr("播放列表")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.textPrimary
                    }

                    Text {
                        id: countText
                        objectName: "queueCountText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("%n首", "", drawer.songs.length)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        color: AppTheme.textDim
                    }
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: AppTheme.spacingTiny

                    CircleIconButton {
                        objectName: "queuePlayPauseButton"
                        toolTip: drawer.playing ? qsTr("暂停") : qsTr("播放")
                        width: 26
                        height: 26
                        iconSize: 12
                        iconSource: drawer.playing ? "qrc:/image/paused.png" : "qrc:/image/play.png"
                        onClicked: {
                            if (Controllers.playlistmanager.isPaused)
                                Controllers.websocket.resumeTogether()
                            else
                                Controllers.websocket.pauseTogether()
                        }
                    }

                    CircleIconButton {
                        objectName: "queueNextButton"
                        toolTip: qsTr("下一首")
                        width: 26
                        height: 26
                        iconSize: 12
                        iconSource: "qrc:/image/nextplay.png"
                        onClicked: Controllers.websocket.playNextTogether()
                    }

                    CircleIconButton {
                        objectName: "queueRefreshButton"
                        toolTip: qsTr("刷新")
                        width: 26
                        height: 26
                        iconSize: 12
                        iconSource: "qrc:/image/shuaxin.png"
                        onClicked: Controllers.websocket.requestPlaylist()
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.borderSubtle
            }

            ListView {
                id: songList
                objectName: "queueSongList"
                width: parent.width
                height: column.height - y
                spacing: 2
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: drawer.songs

                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                delegate: RoomQueueRow {
                    required property var modelData
                    required property int index
                    objectName: "queueRow" + index
                    width: songList.width
                    position: index
                    current: index === drawer.currentIndex
                    title: modelData.title
                    singer: modelData.singername
                    cover: modelData.union_cover
                    adderAvatar: modelData.added_by_avatar
                    duration: modelData.duration
                    onPlayRequested: Controllers.websocket.playTogetherByHash(modelData.songhash)
                    onToTopRequested: Controllers.websocket.upSongByHash(modelData.songhash)
                    onRemoveRequested: Controllers.websocket.removeSongFromTogether(modelData.songhash)
                }
            }
        }
    }
}
