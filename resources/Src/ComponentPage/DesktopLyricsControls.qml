import QtQuick

// The desktop lyrics' control panel, a row above the text or a column
// beside it. Locked, only the unlock button is offered.
Grid {
    id: panel

    property real uiScale: 1.0
    property bool vertical: false
    property bool locked: false
    property bool paused: true
    property color activeColor: "#CCFF6B6B"

    signal zoomOut
    signal zoomIn
    signal toggleOrientation
    signal togglePlay
    signal lock
    signal unlock

    columns: vertical ? 1 : 8
    spacing: 5 * uiScale
    verticalItemAlignment: Grid.AlignVCenter
    horizontalItemAlignment: Grid.AlignHCenter

    DesktopLyricsButton {
        objectName: "desktopLyricsZoomOut"
        toolTip: qsTr("缩小字体")
        visible: !panel.locked
        uiScale: panel.uiScale
        label: "−"
        labelSize: 16
        onClicked: panel.zoomOut()
    }
    Rectangle {
        visible: !panel.locked
        width: (panel.vertical ? 28 : 44) * panel.uiScale
        height: 28 * panel.uiScale
        radius: height / 2
        color: "#CC333333"

        Text {
            objectName: "desktopLyricsScale"
            anchors.centerIn: parent
            text: Math.round(panel.uiScale * 100) + "%"
            font.pixelSize: Math.max(1, (panel.vertical ? 9 : 11) * panel.uiScale)
            color: "white"
        }
    }
    DesktopLyricsButton {
        objectName: "desktopLyricsZoomIn"
        toolTip: qsTr("放大字体")
        visible: !panel.locked
        uiScale: panel.uiScale
        label: "+"
        labelSize: 16
        onClicked: panel.zoomIn()
    }
    DesktopLyricsButton {
        objectName: "desktopLyricsOrientation"
        visible: !panel.locked
        uiScale: panel.uiScale
        iconSource: panel.vertical ? "qrc:/image/horizontal.png" : "qrc:/image/vertical.png"
        toolTip: panel.vertical ? qsTr("横排歌词") : qsTr("竖排歌词")
        onClicked: panel.toggleOrientation()
    }
    DesktopLyricsButton {
        objectName: "desktopLyricsPlay"
        toolTip: panel.paused ? qsTr("播放") : qsTr("暂停")
        visible: !panel.locked
        uiScale: panel.uiScale
        iconSource: panel.paused ? "qrc:/image/play.png" : "qrc:/image/paused.png"
        onClicked: panel.togglePlay()
    }
    Rectangle {
        visible: !panel.locked && !panel.vertical
        width: 1
        height: 18 * panel.uiScale
        color: "#40FFFFFF"
    }
    DesktopLyricsButton {
        objectName: "desktopLyricsLock"
        toolTip: qsTr("锁定歌词")
        visible: !panel.locked
        uiScale: panel.uiScale
        iconSource: "qrc:/image/lock_open.png"
        onClicked: panel.lock()
    }
    DesktopLyricsButton {
        objectName: "desktopLyricsUnlock"
        toolTip: qsTr("解锁歌词")
        visible: panel.locked
        uiScale: panel.uiScale
        iconSource: "qrc:/image/lock_close.png"
        normalColor: "#80333333"
        hoverColor: panel.activeColor
        onClicked: panel.unlock()
    }
}
