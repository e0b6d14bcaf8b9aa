pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi

// The playback speed ("1.0x"); a click offers the speeds. In together mode
// the room's time rules: fixed at 1.0x and dimmed.
Text {
    id: button

    property PlaylistManager player: null
    property bool together: false
    readonly property real speed: player ? player.speed : 1.0
    readonly property bool hovered: area.containsMouse
    readonly property var speeds: [0.5, 0.75, 1.0, 1.25, 1.5, 2.0]

    function label(value) {
        const text = String(value)
        return (text.indexOf(".") < 0 ? text + ".0" : text) + "x"
    }

    text: label(speed)
    textFormat: Text.PlainText
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
    color: "#FFFFFF"
    opacity: together ? 0.3 : (hovered || menu.visible ? 1.0 : 0.7)

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("播放速度：%1").arg(text)
    Accessible.onPressAction: {
        if (!together)
            menu.open()
    }
    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: 500
    ToolTip.text: together ? qsTr("一起听时速度固定为 1.0x") : qsTr("播放速度")

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -4
        hoverEnabled: true
        cursorShape: button.together ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!button.together)
                menu.open()
        }
    }

    ThemedMenu {
        id: menu
        objectName: "speedMenu"
        y: -implicitHeight - 8

        Repeater {
            model: button.speeds

            ThemedMenuItem {
                required property real modelData

                objectName: "speed_" + modelData
                text: button.label(modelData)
                current: Math.abs(modelData - button.speed) < 0.001
                Accessible.name: qsTr("播放速度 %1").arg(button.label(modelData))
                onTriggered: button.player.setSpeed(modelData)
            }
        }
    }
}
