import QtQuick
import MireloUi
import "../Bottompage/PlayerFormat.js" as PlayerFormat

// The desktop lyric line on one row. A line wider than the view scrolls so
// that the sung part stays at about 40 % of it.
Item {
    id: line

    property string text
    property real ratio: 0
    property real pixelSize: 22
    property real maxViewWidth: 1000
    readonly property real textWidth: base.implicitWidth
    readonly property real textHeight: base.implicitHeight

    Item {
        id: view
        objectName: "desktopLyricsView"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(line.textWidth, line.maxViewWidth))
        height: line.textHeight
        clip: true

        Item {
            id: strip
            objectName: "desktopLyricsStrip"
            width: line.textWidth
            height: parent.height
            x: -PlayerFormat.scrollOffset(line.ratio, line.textWidth, view.width, 0.4)

            Behavior on x {
                NumberAnimation {
                    duration: 300
                    easing.type: Easing.OutCubic
                }
            }

            Text {
                id: base
                objectName: "desktopLyricsText"
                text: line.text
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: Math.max(1, line.pixelSize)
                font.bold: true
                color: "white"
                style: Text.Outline
                styleColor: "#40000000"
            }

            Item {
                objectName: "desktopLyricsHighlight"
                width: line.textWidth * line.ratio
                height: parent.height
                clip: true
                visible: line.ratio > 0

                Text {
                    text: line.text
                    textFormat: Text.PlainText
                    font: base.font
                    color: AppTheme.accent
                    style: Text.Outline
                    styleColor: AppTheme.accentGlow
                }
            }
        }
    }
}
