import QtQuick
import MireloUi

// One history entry, or the expand/collapse toggle in its place.
Rectangle {
    id: tag

    property string entryText
    property bool toggle: false
    property bool toggleExpands: true
    // Once hovered, leaving shows the tag fill rather than the popup fill.
    property bool touched: false
    readonly property bool hovered: mouseArea.containsMouse

    signal clicked

    objectName: toggle ? "historyToggle" : "historyTag"
    width: label.implicitWidth + 20
    height: 40
    radius: height / 2
    border.width: 1
    border.color: AppTheme.borderDefault
    color: hovered ? AppTheme.bgHistoryTagHover : (touched ? AppTheme.bgHistoryTag : AppTheme.bgSearchPopup)

    Text {
        id: label
        objectName: "historyTagText"
        anchors.centerIn: parent
        text: tag.toggle ? ">" : tag.entryText
        rotation: tag.toggle ? (tag.toggleExpands ? 90 : -90) : 0
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        color: tag.hovered ? AppTheme.textPrimary : AppTheme.textSecondary
        textFormat: Text.PlainText
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onExited: tag.touched = true
        onClicked: tag.clicked()
    }
}
