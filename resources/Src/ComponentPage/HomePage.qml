import QtQuick
import "../BasicConfig"

Item {
    objectName: "HomePage"

    Text {
        anchors.centerIn: parent
        text: "Lumeo精选"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
