import QtQuick
import MireloUi

// Where a list could not be loaded: a short failure line and a retry button.
Row {
    id: line

    property alias retryName: retryButton.objectName

    signal retry

    spacing: 10

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("加载失败，请检查网络")
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        color: AppTheme.errorColor
    }

    PillButton {
        id: retryButton
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        height: 24
        text: qsTr("重试")
        fontSize: 12
        onClicked: line.retry()
    }
}
