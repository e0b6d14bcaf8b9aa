import QtQuick
import MireloUi

// The title of a group of settings, with a little room above it.
Item {
    id: section

    property string title: ""

    width: parent ? parent.width : 0
    height: 40

    Text {
        anchors.bottom: line.top
        anchors.bottomMargin: AppTheme.spacingTiny
        text: section.title
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        font.bold: true
        color: AppTheme.accentText
    }

    Rectangle {
        id: line
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.borderSubtle
    }
}
