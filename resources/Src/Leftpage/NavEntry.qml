import QtQuick
import MireloUi

// One entry of the left navigation: icon and label on a rounded fill.
Rectangle {
    id: entry

    property int index: 0
    property url iconSource
    property string label
    property bool selected: false
    readonly property alias hovered: mouseArea.containsMouse

    signal activated

    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.onPressAction: entry.activated()

    height: 44
    radius: AppTheme.radiusMedium
    color: selected ? AppTheme.accentFill : (hovered ? AppTheme.bgNavHover : AppTheme.bgSidebar)
    scale: hovered && !selected ? 1.03 : 1.0

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }
    Behavior on scale {
        NumberAnimation {
            duration: AppTheme.animFast
            easing.type: Easing.OutCubic
        }
    }

    TintedIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spacingLarge
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        source: entry.iconSource
        color: entry.selected ? AppTheme.textOnAccent : AppTheme.iconNav
    }

    Text {
        anchors.left: icon.right
        anchors.leftMargin: AppTheme.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        text: entry.label
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: entry.selected ? AppTheme.textOnAccent : AppTheme.textSecondary
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.activated()
    }
}
