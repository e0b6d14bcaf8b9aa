pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi

// The search box's drop-down: suggestions while there are any, otherwise the
// search history and the hot-search list.
Popup {
    id: popup

    required property var box

    readonly property int minWidth: 260
    readonly property int maxWidth: 600
    readonly property int sideRoom: 80
    readonly property int contentPadding: 30
    readonly property bool hasSuggestions: box.suggestModel.count > 0

    objectName: "seachPop"
    width: Math.min(Math.max(minWidth, box.suggestMaxWidth + sideRoom), maxWidth)
    height: 500
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgSearchPopup
        border.width: 1
        border.color: AppTheme.borderDefault
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + 2 * popup.contentPadding
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ThinScrollBar {
            edgeGap: 0
        }

        Column {
            id: column
            x: popup.contentPadding
            y: popup.contentPadding
            width: popup.width - 2 * popup.contentPadding
            spacing: 20

            Column {
                width: parent.width
                visible: popup.hasSuggestions

                Repeater {
                    model: popup.box.suggestModel

                    SearchSuggestionRow {
                        required property string hintInfo
                        width: column.width
                        suggestion: hintInfo
                        typed: popup.box.text
                        onChosen: popup.box.chooseSuggestion(hintInfo)
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.borderDefault
                visible: popup.hasSuggestions && popup.box.searchsingmodel.count > 0
            }

            SearchHistory {
                width: parent.width
                visible: !popup.hasSuggestions
                model: popup.box.searchsingmodel
                onCleared: popup.box.clearHistory()
                onChosen: function (text) {
                    popup.box.chooseHistory(text)
                }
            }

            SearchHotList {
                width: parent.width
                visible: !popup.hasSuggestions
                items: popup.box.hotSearch ? popup.box.hotSearch.items : []
                onChosen: function (keyword) {
                    popup.box.chooseHot(keyword)
                }
            }
        }
    }
}
