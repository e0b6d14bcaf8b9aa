import QtQuick
import "../BasicConfig"
import "../ToolWindow"
import "Formats.js" as Formats

// The search result page: keyword, result count and a back button above the
// paged result list.
Item {
    id: page

    readonly property var search: complexsearch // qmllint disable unqualified

    objectName: "SearchresultPage"

    Row {
        id: header
        x: page.width * 0.025
        y: 16
        height: 36
        spacing: 10

        Text {
            objectName: "resultKeyword"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, page.width * 0.6)
            elide: Text.ElideRight
            text: BasicConfig.searchKeyword
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: AppTheme.textPrimary
            textFormat: Text.PlainText
        }

        Text {
            objectName: "resultCount"
            anchors.verticalCenter: parent.verticalCenter
            text: Formats.songCount(page.search ? page.search.total : 0)
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textMuted
        }

        CircleIconButton {
            objectName: "resultBackButton"
            toolTip: "返回"
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "qrc:/image/left_line.png"
            iconSize: 14
            iconColor: AppTheme.iconDefault
            onClicked: BasicConfig.goBack()
        }
    }

    ComplexPage {
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        search: page.search
    }
}
