import QtQuick
import QtQuick.Controls
import MireloUi
import "ModelSync.js" as ModelSync

// The tracks of the open playlist: header, play-all and filter, the rows,
// paged as the user scrolls.
Item {
    id: view

    required property var page
    readonly property int pagingMargin: 200
    readonly property int shownCount: page.filteredSongs.length

    function clearFilter() {
        filterBox.clear()
    }

    function checkPaging() {
        // Laying out the first rows moves the view too; only scrolling counts.
        if (list.count === 0 || list.contentHeight <= list.height)
            return
        if (list.contentY - list.originY >= list.contentHeight - list.height - pagingMargin)
            page.loadMoreSongs()
    }

    onShownCountChanged: ModelSync.resize(places, shownCount)
    Component.onCompleted: ModelSync.resize(places, shownCount)

    ListModel {
        id: places
    }

    PageHeader {
        id: header
        title: view.page.currentListName
        titleName: "tracksListName"
        titleMaxWidth: view.width * 0.6
        count: qsTr("共%n首", "", view.page.currentListCount)
        countName: "tracksCount"
    }

    Item {
        id: actionBar
        x: header.x
        y: header.y + header.height + AppTheme.spacingSmall
        width: view.width * 0.92
        height: 45

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            PlayAllButton {
                objectName: "playAllButton"
                // The room decides what plays in together mode.
                visible: !view.page.togetherMode
                onClicked: view.page.playAll()
            }

            Text {
                objectName: "tracksStatus"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: view.page.isLoadingDetail ? qsTr("加载中...")
                      : (view.page.filterTyped ? qsTr("找到 %n 首", "", view.page.filteredSongs.length) : "")
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.textMuted
            }
        }

        UserPlaylistFilterBox {
            id: filterBox
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onTextChanged: view.page.searchKeyword = text
        }
    }

    ListView {
        id: list
        objectName: "trackList"
        anchors.fill: parent
        anchors.topMargin: actionBar.y + actionBar.height + 12
        clip: true
        model: places
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: view.checkPaging()

        ScrollBar.vertical: ThinScrollBar {}

        // qmllint disable unqualified
        delegate: UserTrackRow {
            required property int index
            x: view.width * 0.04
            width: view.width * 0.92
            number: index + 1
            song: view.page.filteredSongs[index] || ({})
            togetherMode: view.page.togetherMode
            playing: view.page.playingHash !== "" && song.hash === view.page.playingHash
            onPlayNow: view.page.playNow(song)
            onAddToQueue: view.page.addToQueue(song)
            onAddToRoom: view.page.addToRoom(song)
        }
        // qmllint enable unqualified

        // qmllint disable unqualified
        footer: Item {
            width: ListView.view.width
            height: 50

            LoadFailureLine {
                objectName: "tracksFailure"
                retryName: "tracksRetry"
                anchors.centerIn: parent
                visible: view.page.detailFailedPage > 0
                onRetry: view.page.retrySongs()
            }

            Text {
                objectName: "tracksFooter"
                anchors.centerIn: parent
                visible: text !== "" && view.page.detailFailedPage === 0
                text: view.page.isLoadingMoreSongs ? qsTr("加载更多歌曲...")
                      : (!view.page.hasMoreSongs && view.page.currentSongs.length > 0
                         ? qsTr("已加载全部 %n 首", "", view.page.currentSongs.length) : "")
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: view.page.isLoadingMoreSongs ? AppTheme.textMuted : AppTheme.textDim
            }
        }
        // qmllint enable unqualified
    }
}
