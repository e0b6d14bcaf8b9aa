import QtQuick
import QtQuick.Controls
import MireloUi

// The left navigation pane: logo, two groups of entries and the update check.
Item {
    id: leftpage

    property int currentIndex: 0
    readonly property real entryWidth: width - 24

    // The selected entry's page is pushed again as well: when another page
    // was opened from it (a playlist from home), this leads back to it; when
    // it is already shown, the page stack ignores the push.
    function select(index, page) {
        currentIndex = index
        BasicConfig.pushPage(page)
    }

    objectName: "leftpage"

    Connections {
        target: BasicConfig
        function onIndexchange(index) {
            leftpage.currentIndex = index
        }
    }

    LogoRow {
        id: logo
        anchors.top: parent.top
        anchors.topMargin: 35
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Column {
        id: firstNavGroup
        anchors.top: logo.bottom
        anchors.topMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: AppTheme.spacingTiny

        NavEntry {
            objectName: "navEntry0"
            width: leftpage.entryWidth
            index: 0
            iconSource: "qrc:/image/jingxuan_xuanzhong.png"
            label: qsTr("Mirelo精选")
            selected: leftpage.currentIndex === index
            onActivated: leftpage.select(index, "qrc:/Src/ComponentPage/HomePage.qml")
        }
        NavEntry {
            objectName: "navEntry1"
            width: leftpage.entryWidth
            index: 1
            iconSource: "qrc:/image/yinle.png"
            label: qsTr("一起听歌")
            selected: leftpage.currentIndex === index
            onActivated: leftpage.select(index, "qrc:/Src/ComponentPage/musictogether.qml")
        }
    }

    Rectangle {
        anchors.top: firstNavGroup.bottom
        anchors.topMargin: AppTheme.spacingMedium
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        height: 1
        color: AppTheme.borderSubtle
    }

    // Index 2 belongs to no entry.
    Column {
        anchors.top: firstNavGroup.bottom
        anchors.topMargin: AppTheme.spacingXL
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: AppTheme.spacingTiny

        NavEntry {
            objectName: "navEntry3"
            width: leftpage.entryWidth
            index: 3
            iconSource: "qrc:/image/shoucang.png"
            label: qsTr("我的歌单")
            selected: leftpage.currentIndex === index
            onActivated: leftpage.select(index, "qrc:/Src/ComponentPage/UserPlaylistPage.qml")
        }
        NavEntry {
            objectName: "navEntry4"
            width: leftpage.entryWidth
            index: 4
            iconSource: "qrc:/image/liebiao.png"
            label: qsTr("播放列表")
            selected: leftpage.currentIndex === index
            onActivated: leftpage.select(index, "qrc:/Src/ComponentPage/LocalMusic.qml")
        }
        NavEntry {
            objectName: "navEntry5"
            width: leftpage.entryWidth
            index: 5
            iconSource: "qrc:/image/zuijinbofang.png"
            label: qsTr("最近播放")
            selected: leftpage.currentIndex === index
            onActivated: leftpage.select(index, "qrc:/Src/ComponentPage/RecentlyPlayed.qml")
        }
        NavEntry {
            objectName: "navEntry6"
            width: leftpage.entryWidth
            index: 6
            iconSource: "qrc:/image/addlove.png"
            label: qsTr("我喜欢")
            selected: leftpage.currentIndex === index
            Accessible.role: Accessible.PageTab
            Accessible.name: qsTr("我喜欢")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("我喜欢的歌曲")
            onActivated: leftpage.select(index, "qrc:/Src/ComponentPage/Favorites.qml")
        }
    }

    UpdateCheckButton {
        objectName: "updateCheckButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: AppTheme.spacingMedium
        anchors.rightMargin: AppTheme.spacingMedium
        anchors.bottomMargin: 32
        version: Controllers.appUpdater ? Controllers.appUpdater.currentVersion : ""
        onClicked: {
            BasicConfig.updateCheckRequested()
        }
    }
}
