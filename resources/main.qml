import QtQuick
import QtQuick.Controls
import "Src/BasicConfig"

ApplicationWindow {
    id: root
    objectName: "mainWindow"
    width: 1057
    height: 752
    minimumWidth: 1057
    minimumHeight: 752
    maximumWidth: 1057
    maximumHeight: 752
    title: "RADEVEVE"
    flags: Qt.FramelessWindowHint | Qt.Window
    color: "transparent"
    visible: true

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusXL
        color: AppTheme.bgContent
    }

    onClosing: function (close) {
        close.accepted = false
    }
}
