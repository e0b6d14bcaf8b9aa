import QtQuick
import QtQuick.Controls
import MireloUi

// The player bar's song: the turning cover with its ring, title and singer.
Row {
    id: info

    property string cover
    property string title
    property string singer
    property bool playing: false
    property bool spinning: false
    // Steps the turning cover (the player's position).
    property real tick: 0

    signal coverClicked

    readonly property url defaultCover: "qrc:/image/touxi.jpg"

    width: 155
    spacing: 5

    Item {
        objectName: "barCover"
        Accessible.role: Accessible.Button
        Accessible.name: toolTip
        Accessible.onPressAction: info.coverClicked()
        readonly property string toolTip: qsTr("打开播放页")
        ToolTip.visible: coverArea.containsMouse
        ToolTip.delay: AppTheme.toolTipDelay
        ToolTip.text: toolTip
        width: 69
        height: 69
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            objectName: "barCoverRing"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: info.playing ? AppTheme.accentGlow : "transparent"

            Behavior on border.color {
                ColorAnimation {
                    duration: 300
                }
            }
        }

        RotatingCover {
            objectName: "barCoverDisc"
            anchors.centerIn: parent
            width: 65
            height: 65
            source: info.cover !== "" ? info.cover : info.defaultCover
            spinning: info.spinning
            tick: info.tick
            turnMs: 20000
            decodeSize: 130
        }

        MouseArea {
            id: coverArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: info.coverClicked()
        }
    }

    Column {
        width: info.width - 69 - info.spacing
        spacing: 2
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "barTitle"
            width: parent.width
            text: info.title !== "" ? info.title : qsTr("默认歌曲")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.bold: true
            color: AppTheme.textPrimary
        }

        Text {
            objectName: "barSinger"
            width: parent.width
            text: info.singer !== "" ? info.singer : qsTr("默认歌手")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.textMuted
        }
    }
}
