import QtQuick
import QtQuick.Controls
import "../BasicConfig"

// The recently-played list, newest first, with play, queue and room actions.
Item {
    id: page

    readonly property var player: typeof playlistmanager !== "undefined" ? playlistmanager : null
    readonly property var room: typeof websocket !== "undefined" ? websocket : null
    readonly property var mainWindow: typeof root !== "undefined" ? root : null

    readonly property real windowWidth: mainWindow ? mainWindow.width : width
    readonly property bool together: player !== null && player.type === 1
    readonly property bool roomConnected: room !== null && room.connected === true
    readonly property var songs: player ? player.recentPlaylist : []

    objectName: "RecentlyPlayed"

    Row {
        id: header
        x: 0.025 * page.windowWidth
        y: 16
        spacing: AppTheme.spacingMedium

        Text {
            id: heading
            text: "最近播放"
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.textPrimary
        }
        Text {
            objectName: "recentCount"
            anchors.baseline: heading.baseline
            text: page.songs.length + "首"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textMuted
        }
    }

    RecentlyPlayedEmpty {
        objectName: "recentEmpty"
        anchors.centerIn: parent
        visible: page.songs.length === 0
    }

    ListView {
        id: list
        objectName: "recentList"
        visible: page.songs.length > 0
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spacingMedium
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: page.songs
        ScrollBar.vertical: ScrollBar {}

        delegate: RecentlyPlayedRow {
            required property int index
            required property var modelData

            objectName: "recentRow" + index
            width: list.width
            position: index
            title: modelData.title
            singer: modelData.singername
            cover: modelData.union_cover
            album: modelData.album_name
            duration: modelData.duration
            windowWidth: page.windowWidth
            together: page.together
            roomAvailable: page.roomConnected
            onPlayRequested: {
                page.player.addandplay(modelData.title, modelData.songhash, modelData.singername,
                                       modelData.union_cover, modelData.album_name, modelData.duration)
                BasicConfig.emitSongAdded("正在播放: " + modelData.title)
            }
            onAddRequested: {
                page.player.addSong(modelData.title, modelData.songhash, modelData.singername,
                                    modelData.union_cover, modelData.album_name, modelData.duration)
                BasicConfig.emitSongAdded()
            }
            onAddToRoomRequested: {
                if (page.room)
                    page.room.addSongToTogether(modelData.title, modelData.songhash, modelData.singername,
                                                modelData.album_name, modelData.duration, modelData.union_cover)
            }
        }
    }
}
