import QtQuick
import QtQuick.Controls
import MireloUi
import "ModelSync.js" as ModelSync

// The list of the user's playlists, paged as the user scrolls.
Item {
    id: view

    required property var page
    readonly property int pagingMargin: 200
    readonly property int shownCount: page.isLoadingPlaylists ? 0 : page.playlists.length

    onShownCountChanged: ModelSync.resize(places, shownCount)
    Component.onCompleted: ModelSync.resize(places, shownCount)

    function checkPaging() {
        // Laying out the first rows moves the view too; only scrolling counts.
        if (list.count === 0 || list.contentHeight <= list.height)
            return
        if (list.contentY - list.originY >= list.contentHeight - list.height - pagingMargin)
            page.loadMorePlaylists()
    }

    ListModel {
        id: places
    }

    ListView {
        id: list
        objectName: "playlistList"
        anchors.fill: parent
        clip: true
        spacing: 4
        model: places
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: view.checkPaging()

        ScrollBar.vertical: ThinScrollBar {}

        // qmllint disable unqualified
        header: Column {
            width: ListView.view.width
            topPadding: AppTheme.spacingLarge
            bottomPadding: 4
            spacing: 4

            PageHeader {
                title: qsTr("我的歌单")
            }

            Text {
                objectName: "playlistsLoading"
                x: view.width * 0.04
                visible: view.page.isLoadingPlaylists
                text: qsTr("加载中...")
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.textMuted
            }
        }
        // qmllint enable unqualified

        // qmllint disable unqualified
        delegate: UserPlaylistRow {
            required property int index
            modelData: view.page.playlists[index] || ({})
            x: (ListView.view.width - width) / 2
            width: ListView.view.width * 0.92
            onOpened: view.page.openPlaylist(modelData)
        }
        // qmllint enable unqualified

        // qmllint disable unqualified
        footer: Item {
            width: ListView.view.width
            height: 40

            LoadFailureLine {
                objectName: "playlistsFailure"
                retryName: "playlistsRetry"
                anchors.centerIn: parent
                visible: view.page.playlistsFailedPage > 0
                onRetry: view.page.retryPlaylists()
            }

            Text {
                objectName: "playlistsFooter"
                anchors.centerIn: parent
                visible: text !== "" && view.page.playlistsFailedPage === 0
                text: view.page.isLoadingMorePlaylists ? qsTr("加载更多...")
                      : (!view.page.hasMorePlaylists && view.page.playlists.length > 0
                         ? qsTr("共 %n 个歌单", "", view.page.playlists.length) : "")
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: view.page.isLoadingMorePlaylists ? AppTheme.textMuted : AppTheme.textDim
            }
        }
        // qmllint enable unqualified
    }

    Text {
        objectName: "noPlaylists"
        anchors.centerIn: parent
        visible: view.page.playlists.length === 0 && !view.page.isLoadingPlaylists
                 && view.page.playlistsFailedPage === 0
        text: qsTr("暂无歌单")
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textMuted
    }
}
