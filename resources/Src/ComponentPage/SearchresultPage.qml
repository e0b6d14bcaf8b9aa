import QtQuick
import MireloUi
import "Formats.js" as Formats

// The search result page: keyword and result count above the paged result
// list.
Item {
    id: page

    readonly property SearchComplex search: Controllers.complexsearch

    objectName: "SearchresultPage"

    PageHeader {
        id: header
        title: BasicConfig.searchKeyword
        titleName: "resultKeyword"
        titleMaxWidth: page.width * 0.6
        count: Formats.songCount(page.search ? page.search.total : 0)
        countName: "resultCount"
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
