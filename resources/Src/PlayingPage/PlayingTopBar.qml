import QtQuick
import QtQuick.Controls
import MireloUi

// Collapse button, the section titles and the window buttons along the top
// of the now-playing page.
Item {
    id: top

    property bool maximized: false
    property real sideMargin: 0
    property real topMargin: 0

    // The songs of the current singer can be looked for.
    property bool relatedEnabled: false

    signal collapseClicked
    signal relatedClicked
    signal minimizeClicked
    signal maximizeClicked
    signal closeClicked

    PlayingRoundButton {
        objectName: "playingCollapse"
        toolTip: qsTr("收起播放页")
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

        component TitleLabel: Text {
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
        }

        TitleLabel {
            text: qsTr("歌曲")
            color: "#FFFFFF"
        }
        TitleLabel {
            text: "·"
            color: "#AAAAAA"
        }
        // "评论" and its dot stay hidden: the music service has no comments.
        TitleLabel {
            objectName: "playingComments"
            text: qsTr("评论")
            color: "#666666"
            visible: false
        }
        TitleLabel {
            text: "·"
            color: "#AAAAAA"
            visible: false
        }
        TitleLabel {
            objectName: "playingRelated"
            text: qsTr("相关")
            color: relatedArea.containsMouse && top.relatedEnabled ? "#FFFFFF" : "#666666"
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("相关歌曲")
            Accessible.description: qsTr("搜索这位歌手的歌曲")
            ToolTip.visible: relatedArea.containsMouse
            ToolTip.text: qsTr("搜索这位歌手的歌曲")

            MouseArea {
                id: relatedArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: top.relatedEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    if (top.relatedEnabled)
                        top.relatedClicked()
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: top.sideMargin
        y: top.topMargin
        spacing: AppTheme.spacingSmall

        PlayingRoundButton {
            objectName: "playingMinimize"
            toolTip: qsTr("最小化")
            iconSource: "qrc:/image/minus_line.png"
            onClicked: top.minimizeClicked()
        }
        PlayingRoundButton {
            objectName: "playingMaximize"
            toolTip: top.maximized ? qsTr("还原") : qsTr("最大化")
            iconSource: top.maximized ? "qrc:/image/fullscreen-exit_line.png" : "qrc:/image/fullscreen_line.png"
            onClicked: top.maximizeClicked()
        }
        PlayingRoundButton {
            objectName: "playingClose"
            toolTip: qsTr("关闭")
            iconSource: "qrc:/image/close-circle_line.png"
            hoverColor: "#FF5252"
            onClicked: top.closeClicked()
        }
    }
}
