import QtQuick
import QtQuick.Controls
import MireloUi

// A white icon that brightens while hovered; `clicked` when tapped. An inert
// icon is dimmed like the player bar's and does nothing.
Item {
    id: icon

    property url source
    property int size: 24
    property color hoverColor: "#FFFFFF"
    property bool inert: false
    readonly property alias hovered: mouseArea.containsMouse

    property string toolTip

    signal clicked

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.delay: AppTheme.toolTipDelay
    ToolTip.text: toolTip
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    Accessible.onPressAction: icon.clicked()

    width: size
    height: size
    opacity: inert ? 0.3 : (hovered ? 1.0 : 0.7)

    TintedIcon {
        anchors.fill: parent
        source: icon.source
        color: icon.hovered && !icon.inert ? icon.hoverColor : "#FFFFFF"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: icon.inert ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!icon.inert)
                icon.clicked()
        }
    }
}
