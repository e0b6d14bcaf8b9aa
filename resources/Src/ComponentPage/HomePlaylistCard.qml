import QtQuick
import MireloUi
import "Formats.js" as Formats

// A featured playlist: cover, name, intro, play count and tags.
Item {
    id: card

    property var playlist: ({})
    readonly property string specialname: playlist.specialname || ""
    readonly property string imgurl: playlist.imgurl || ""
    readonly property string intro: playlist.intro || ""
    readonly property string tags: playlist.tags || ""

    signal opened

    objectName: "playlistCard"
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("歌单 %1").arg(specialname)
    Accessible.onPressAction: card.opened()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 5
        radius: AppTheme.radiusMedium
        color: mouseArea.containsMouse ? AppTheme.bgCard : "transparent"

        Row {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 12

            RoundedImage {
                width: 80
                height: 80
                radius: AppTheme.radiusSmall
                decodeSize: 160
                placeholderColor: AppTheme.bgCard
                source: card.imgurl
                anchors.verticalCenter: parent.verticalCenter
            }

            Column {
                width: parent.width - 80 - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Text {
                    objectName: "playlistName"
                    width: parent.width
                    text: card.specialname
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                    color: AppTheme.textPrimary
                    textFormat: Text.PlainText
                }

                Text {
                    width: parent.width
                    height: 32
                    text: card.intro
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    color: AppTheme.textMuted
                    textFormat: Text.PlainText
                }

                Row {
                    spacing: 8

                    Text {
                        objectName: "playCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Formats.playCount(card.playlist.play_count)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 10
                        color: AppTheme.textMuted
                    }

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.tags !== ""
                        width: tagText.implicitWidth + 10
                        height: 16
                        radius: height / 2
                        color: AppTheme.bgNavHover

                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: card.tags
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 10
                            color: AppTheme.textMuted
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.opened()
        }
    }
}
