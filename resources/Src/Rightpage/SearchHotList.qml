pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// "热搜榜": the hot keywords with their rank, the first three marked.
Column {
    id: hotList

    property var items: []
    readonly property int markedRanks: 3

    signal chosen(string keyword)

    objectName: "hotList"
    spacing: 5

    Text {
        text: qsTr("热搜榜")
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        color: AppTheme.textSearchKeyword
    }

    Column {
        width: parent.width

        Repeater {
            model: hotList.items

            Rectangle {
                id: hotRow

                required property int index
                required property var modelData
                readonly property string keyword: modelData && modelData.keyword !== undefined ? String(modelData.keyword) : ""
                property bool touched: false

                objectName: "hotRow"
                width: hotList.width
                height: 38
                radius: AppTheme.radiusSmall
                color: mouseArea.containsMouse ? AppTheme.bgSuggestionHover
                                               : (touched ? AppTheme.bgSearchPopup : "transparent")

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 15

                    Text {
                        width: 12
                        text: hotRow.index + 1
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        color: hotRow.index < hotList.markedRanks ? AppTheme.textHotIndex : AppTheme.textNormalIndex
                    }

                    Text {
                        objectName: "hotKeyword"
                        width: hotList.width - 40
                        text: hotRow.keyword
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        color: AppTheme.textNormalIndex
                        textFormat: Text.PlainText
                    }
                }

                MouseArea {
                    id: mouseArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onExited: hotRow.touched = true
                    onClicked: hotList.chosen(hotRow.keyword)
                }
            }
        }
    }
}
