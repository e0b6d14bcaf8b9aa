import QtQuick
import "../BasicConfig"

// Collapse button, the section titles and the window buttons along the top
// of the now-playing page.
Item {
    id: top

    property bool maximized: false
    property real sideMargin: 0
    property real topMargin: 0

    signal collapseClicked
    signal minimizeClicked
    signal maximizeClicked
    signal closeClicked

    PlayingRoundButton {
        objectName: "playingCollapse"
        x: top.sideMargin
        y: top.topMargin
        width: 32
        height: 32
        iconSize: 16
        iconRotation: -90
        iconSource: "qrc:/image/left_line.png"
        onClicked: top.collapseClicked()
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        spacing: 16

        component Label: Text {
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
        }

        Label {
            text: "歌曲"
            color: "#FFFFFF"
        }
        Label {
            text: "·"
            color: "#AAAAAA"
        }
        Label {
            text: "评论"
            color: "#666666"
        }
        Label {
            text: "·"
            color: "#AAAAAA"
        }
        Label {
            text: "相关"
            color: "#666666"
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: top.sideMargin
        y: top.topMargin
        spacing: AppTheme.spacingSmall

        PlayingRoundButton {
            objectName: "playingMinimize"
            iconSource: "qrc:/image/minus_line.png"
            onClicked: top.minimizeClicked()
        }
        PlayingRoundButton {
            objectName: "playingMaximize"
            iconSource: top.maximized ? "qrc:/image/fullscreen-exit_line.png" : "qrc:/image/fullscreen_line.png"
            onClicked: top.maximizeClicked()
        }
        PlayingRoundButton {
            objectName: "playingClose"
            iconSource: "qrc:/image/close-circle_line.png"
            hoverColor: "#FF5252"
            onClicked: top.closeClicked()
        }
    }
}
