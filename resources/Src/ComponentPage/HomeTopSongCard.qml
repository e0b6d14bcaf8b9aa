import QtQuick
import MireloUi

// A top song: square cover with a veil while hovered or playing, title and
// singer below.
Item {
    id: card

    property var song: ({})
    property bool playing: false
    readonly property string songname: song.songname || ""
    readonly property string singername: song.singername || ""
    readonly property bool hovered: mouseArea.containsMouse
    readonly property color veilColor: "#40000000"

    signal activated

    objectName: "topSongCard"
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("播放 %1 - %2").arg(songname).arg(singername)
    Accessible.onPressAction: card.activated()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: AppTheme.radiusMedium
        color: card.hovered ? AppTheme.bgCard : "transparent"

        Column {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 6

            Item {
                width: parent.width
                height: width

                RoundedImage {
                    anchors.fill: parent
                    radius: AppTheme.radiusSmall
                    decodeSize: 300
                    placeholderColor: AppTheme.bgCard
                    source: card.song.union_cover || ""
                }

                Rectangle {
                    anchors.fill: parent
                    radius: AppTheme.radiusSmall
                    color: card.veilColor
                    visible: card.hovered || card.playing

                    AnimatedImage {
                        objectName: "playingAnimation"
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        visible: card.playing
                        // A hidden or minimised window keeps no animation ticking.
                        playing: visible && Window.visibility !== Window.Hidden
                                 && Window.visibility !== Window.Minimized
                        source: visible ? "qrc:/image/isplaying.gif" : ""
                    }

                    TintedIcon {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        visible: !card.playing
                        source: "qrc:/image/playnow.png"
                        color: AppTheme.textOnAccent
                    }
                }
            }

            Text {
                objectName: "topSongName"
                width: parent.width
                text: card.songname
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: card.playing ? AppTheme.accentPlaying : AppTheme.textPrimary
                textFormat: Text.PlainText
            }

            Text {
                width: parent.width
                text: card.singername
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: AppTheme.textMuted
                textFormat: Text.PlainText
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated()
    }
}
