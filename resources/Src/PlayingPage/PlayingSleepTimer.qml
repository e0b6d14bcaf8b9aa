pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi

// The sleep timer: a clock that shows the time left while set; a click
// offers 15 to 90 minutes, the end of the current song, or cancelling.
Item {
    id: entry

    property SleepTimer timer: null
    readonly property bool active: timer !== null && timer.active
    readonly property bool hovered: area.containsMouse

    function openMenu() {
        menu.open()
    }

    width: row.width
    height: 24
    opacity: hovered || active || menu.visible ? 1.0 : 0.7

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: active ? qsTr("定时关闭：剩余 %1").arg(timer.remainingText) : qsTr("定时关闭")
    Accessible.onPressAction: openMenu()
    ToolTip.visible: hovered && !menu.visible
    ToolTip.delay: 500
    ToolTip.text: !active ? qsTr("定时关闭") : (timer.atSongEnd ? qsTr("播放完当前歌曲后停止，剩余 %1") : qsTr("定时关闭，剩余 %1")).arg(timer.remainingText)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

    TintedIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        source: "qrc:/image/dingshi.png"
        color: entry.active ? AppTheme.accent : "#FFFFFF"
    }

    Text {
        objectName: "sleepTimerRemaining"
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.active
        text: entry.active ? entry.timer.remainingText : ""
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: "#FFFFFF"
    }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.openMenu()
    }

    ThemedMenu {
        id: menu
        objectName: "sleepTimerMenu"
        y: -implicitHeight - 8

        Repeater {
            model: [15, 30, 45, 60, 90]

            ThemedMenuItem {
                required property int modelData

                objectName: "sleepTimer" + modelData
                text: qsTr("%n 分钟后", "", modelData)
                onTriggered: entry.timer.start(modelData)
            }
        }
        ThemedMenuItem {
            objectName: "sleepTimerSongEnd"
            text: qsTr("播放完当前歌曲")
            onTriggered: entry.timer.stopAtSongEnd()
        }
        ThemedMenuItem {
            objectName: "sleepTimerCancel"
            text: qsTr("取消定时")
            enabled: entry.active
            onTriggered: entry.timer.cancel()
        }
    }
}
