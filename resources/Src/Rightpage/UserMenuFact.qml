import QtQuick
import MireloUi

// A line of the user menu: a small icon and a text.
Row {
    id: fact

    property alias icon: image.source
    property alias text: label.text

    spacing: 8

    TintedIcon {
        id: image
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        color: AppTheme.textMuted
    }

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: fact.width - 20
        elide: Text.ElideRight
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        color: AppTheme.textSecondary
        textFormat: Text.PlainText
    }
}
