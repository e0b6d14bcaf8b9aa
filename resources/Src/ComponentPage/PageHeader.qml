import QtQuick
import MireloUi

// A page's title with its count beside it, at the same place and size on
// every page. Items declared inside follow the count.
Row {
    id: header

    property string title
    property string count
    property alias titleName: titleText.objectName
    property alias countName: countText.objectName
    // Widest the title may grow before it is elided.
    property real titleMaxWidth: 0.6 * (Window.window ? Window.window.width : 800)

    x: Math.round(0.025 * (Window.window ? Window.window.width : 800))
    y: AppTheme.spacingLarge
    height: 36
    spacing: AppTheme.spacingMedium

    Text {
        id: titleText
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, header.titleMaxWidth)
        elide: Text.ElideRight
        text: header.title
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 22
        font.bold: true
        color: AppTheme.textPrimary
    }

    Text {
        id: countText
        anchors.baseline: titleText.baseline
        visible: header.count !== ""
        text: header.count
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
    }
}
