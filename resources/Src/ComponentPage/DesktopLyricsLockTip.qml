import QtQuick
import MireloUi

// A short notice of the lock state, shown whenever it changes.
Rectangle {
    id: tip

    property bool locked: false

    function flash() {
        visible = true
        hideTimer.restart()
    }

    width: content.width + 30
    height: 36
    radius: height / 2
    color: "#CC000000"
    visible: false

    Timer {
        id: hideTimer
        interval: 1500
        onTriggered: tip.visible = false
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: tip.locked ? "qrc:/image/lock_close.png" : "qrc:/image/lock_open.png"
            color: "white"
        }
        Text {
            objectName: "desktopLyricsLockTipText"
            anchors.verticalCenter: parent.verticalCenter
            text: tip.locked ? qsTr("已锁定 - 点击解锁图标解锁") : qsTr("已解锁 - 可拖动调整")
            font.pixelSize: 13
            color: "white"
        }
    }
}
