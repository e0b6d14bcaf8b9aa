import QtQuick
import MireloUi
import "SearchText.js" as SearchText

// One suggestion; the typed text inside it is marked in the accent colour.
Rectangle {
    id: row

    property string suggestion
    property string typed
    readonly property string marked: SearchText.highlighted(suggestion, typed, AppTheme.accent)

    signal chosen

    objectName: "suggestionRow"
    height: 40
    radius: AppTheme.radiusSmall
    color: mouseArea.containsMouse ? AppTheme.bgSuggestionHover : "transparent"

    TintedIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: "qrc:/image/search_line.png"
        color: AppTheme.iconSearch
    }

    Text {
        objectName: "suggestionText"
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        color: AppTheme.textPrimary
        elide: Text.ElideRight
        textFormat: row.marked !== "" ? Text.StyledText : Text.PlainText
        text: row.marked !== "" ? row.marked : row.suggestion
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.chosen()
    }
}
