import QtQuick
import MireloUi

// The top bar of the right pane: back button, search box, login status and
// window buttons.
Item {
    id: topBar

    property bool canGoBack: false
    readonly property real windowWidth: BasicConfig.mainWindow ? BasicConfig.mainWindow.width : width

    signal backClicked

    height: 60

    CircleIconButton {
        id: backButton
        objectName: "backButton"
        toolTip: qsTr("返回")
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        visible: topBar.canGoBack
        hoverColor: AppTheme.bgCard
        iconSource: "qrc:/image/left_line.png"
        iconSize: 16
        iconColor: AppTheme.textPrimary
        onClicked: topBar.backClicked()
    }

    Search {
        id: search
        anchors.left: parent.left
        // Room for the back button is kept while it is hidden, so the box
        // stays in its place on every page.
        anchors.leftMargin: 48
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: topBar.windowWidth * 0.02
        anchors.verticalCenter: parent.verticalCenter
        spacing: 15

        LoginStatus {
            anchors.verticalCenter: parent.verticalCenter
        }

        MaxMin {
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
