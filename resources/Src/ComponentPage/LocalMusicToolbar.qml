import QtQuick
import MireloUi

// "播放全部" and refresh on the left of the queue page, the search field on
// the right.
Item {
    id: toolbar

    property bool playAllEnabled: true
    property real windowWidth: 1057
    property alias query: searchInput.text

    signal playAllClicked
    signal refreshClicked

    height: 35

    Row {
        spacing: 12

        PlayAllButton {
            objectName: "localMusicPlayAll"
            enabled: toolbar.playAllEnabled
            onClicked: toolbar.playAllClicked()
        }

        CircleIconButton {
            objectName: "localMusicRefresh"
            toolTip: qsTr("刷新")
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            iconSize: 18
            iconSource: "qrc:/image/shuaxin.png"
            iconColor: AppTheme.iconDefault
            onClicked: toolbar.refreshClicked()
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: 0.1 * toolbar.windowWidth
        anchors.verticalCenter: parent.verticalCenter
        width: 200
        height: 34
        radius: height / 2
        color: AppTheme.bgInput
        border.width: 1
        border.color: AppTheme.borderDefault

        TintedIcon {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            source: "qrc:/image/search_line.png"
            color: AppTheme.iconSearch
        }

        TextInput {
            id: searchInput
            objectName: "localMusicSearch"
            anchors.left: searchIcon.right
            anchors.leftMargin: AppTheme.spacingSmall
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            selectByMouse: true
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textPrimary
            selectionColor: AppTheme.accent

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: searchInput.text === "" && !searchInput.activeFocus
                text: qsTr("搜索播放列表")
                font: searchInput.font
                color: AppTheme.textPlaceholder
            }
        }
    }
}
