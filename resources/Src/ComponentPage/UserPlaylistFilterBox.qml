import QtQuick
import QtQuick.Controls
import MireloUi

// The filter of the track view: search icon, text field and a clear button
// while something is typed.
Rectangle {
    id: box

    readonly property alias text: field.text

    function clear() {
        field.clear()
    }

    objectName: "trackFilterBox"
    width: 200
    height: 35
    radius: height / 2
    color: AppTheme.bgInput
    border.width: 1
    border.color: field.activeFocus ? AppTheme.borderFocus : AppTheme.borderDefault

    Behavior on border.color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }

    TintedIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        source: "qrc:/image/search_line.png"
        color: AppTheme.iconSearch
    }

    TextField {
        id: field
        objectName: "trackFilterField"
        anchors.left: icon.right
        anchors.leftMargin: 6
        anchors.right: clearButton.visible ? clearButton.left : parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 0
        rightPadding: 0
        placeholderText: qsTr("搜索歌曲、歌手、专辑")
        placeholderTextColor: AppTheme.textPlaceholder
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textPrimary
        selectByMouse: true
        background: Item {}
    }

    CircleIconButton {
        id: clearButton
        objectName: "trackFilterClear"
        toolTip: qsTr("清空筛选")
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        visible: field.text.trim() !== ""
        iconSource: "qrc:/image/delete_line.png"
        iconSize: 12
        iconColor: AppTheme.iconDefault
        onClicked: field.clear()
    }
}
