import QtQuick
import "../ToolWindow/Shaped.js" as Shaped
import "../BasicConfig"

// One song of the room's queue: position (or the playing animation), cover
// with the adder's avatar, title and singer, hover actions and duration.
Rectangle {
    id: row

    property int position: 0
    property bool current: false
    property string title: ""
    property string singer: ""
    property string cover: ""
    property string adderAvatar: ""
    property string duration: ""
    readonly property bool hovered: rowHover.hovered
    readonly property bool actionsShown: hovered && !current

    signal playRequested
    signal toTopRequested
    signal removeRequested

    height: 46
    radius: 6
    color: current ? AppTheme.accentDim : (hovered ? AppTheme.bgCardHover : "transparent")

    HoverHandler {
        id: rowHover
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.spacingSmall

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22

            Text {
                objectName: "queuePosition"
                anchors.centerIn: parent
                visible: !row.current
                text: row.position < 9 ? "0" + (row.position + 1) : String(row.position + 1)
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textDim
            }

            AnimatedImage {
                objectName: "queuePlayingAnimation"
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: row.current
                // A hidden or minimised window keeps no animation ticking.
                playing: row.current && Window.visibility !== Window.Hidden
                         && Window.visibility !== Window.Minimized
                source: row.current ? "qrc:/image/isplaying.gif" : ""
                fillMode: Image.PreserveAspectFit
            }
        }

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30

            Image {
                id: coverImage
                anchors.fill: parent
                source: Shaped.round(row.cover, 4, width)
                sourceSize.width: 60
                sourceSize.height: 60
                asynchronous: true
                visible: status === Image.Ready
            }

            Rectangle {
                anchors.fill: parent
                radius: 4
                color: AppTheme.bgCard
                visible: coverImage.status !== Image.Ready
            }


            Rectangle {
                objectName: "queueAdderAvatar"
                x: parent.width - width / 2 - 3
                y: parent.height - height / 2 - 3
                width: 16
                height: 16
                radius: 8
                color: AppTheme.bgCard
                visible: row.adderAvatar !== ""

                RoomAvatar {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    source: row.adderAvatar
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: 140
            spacing: 2

            Text {
                objectName: "queueTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
            }

            Text {
                width: parent.width
                text: row.singer
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                color: AppTheme.textMuted
            }
        }
    }

    Row {
        objectName: "queueRowActions"
        anchors.right: durationText.left
        anchors.rightMargin: AppTheme.spacingTiny
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        visible: row.actionsShown

        RoomRowButton {
            objectName: "queuePlayNow"
            iconSource: "qrc:/image/playnow.png"
            onClicked: row.playRequested()
        }

        RoomRowButton {
            objectName: "queueToTop"
            topArrow: true
            onClicked: row.toTopRequested()
        }

        RoomRowButton {
            objectName: "queueRemove"
            iconSource: "qrc:/image/delete_line.png"
            onClicked: row.removeRequested()
        }
    }

    Text {
        id: durationText
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        text: row.duration
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        color: AppTheme.textDim
    }
}
