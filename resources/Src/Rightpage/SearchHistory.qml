pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// The search history as tags: seven places collapsed and ten expanded, the
// last place holding the expand or collapse toggle when it is taken.
Column {
    id: history

    required property var model
    property bool expanded: false
    readonly property int collapsedPlaces: 7
    readonly property int expandedPlaces: 10
    readonly property int places: expanded ? expandedPlaces : collapsedPlaces

    signal chosen(string text)
    signal cleared

    objectName: "searchHistory"
    spacing: 10

    Item {
        width: parent.width
        height: 26
        visible: history.model.count > 0

        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("搜索历史")
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            color: AppTheme.textSearchKeyword
        }

        CircleIconButton {
            objectName: "clearHistoryButton"
            toolTip: qsTr("清空搜索历史")
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26
            iconSource: "qrc:/image/delete_line.png"
            iconSize: 14
            iconColor: AppTheme.iconDefault
            onClicked: history.cleared()
        }
    }

    Flow {
        width: parent.width
        spacing: 10

        Repeater {
            model: history.model

            SearchHistoryTag {
                required property int index
                required property string songName
                readonly property bool isToggle: index === history.places - 1

                visible: index < history.places
                entryText: songName
                toggle: isToggle
                toggleExpands: !history.expanded
                onClicked: {
                    if (isToggle)
                        history.expanded = !history.expanded
                    else
                        history.chosen(songName)
                }
            }
        }
    }
}
