import QtQuick
import MireloUi
import "PlayerFormat.js" as PlayerFormat

// The current lyric line, filled from the left as it is sung. A line wider
// than the area scrolls so that the sung position stays near 45 % of it.
Item {
    id: lyric

    property string text
    property int charIndex: -1
    property real charProgress: 0
    property int charCount: 0

    readonly property string shownText: text !== "" ? text : qsTr("Mirelo音乐")
    readonly property real ratio: PlayerFormat.sungRatio(charIndex, charProgress, charCount, shownText)
    readonly property bool fits: base.implicitWidth <= width
    readonly property real scrollAnchor: 0.45

    clip: true

    Item {
        id: strip
        objectName: "barLyricStrip"
        width: base.implicitWidth
        height: parent.height
        x: lyric.fits ? (lyric.width - width) / 2
                      : -PlayerFormat.scrollOffset(lyric.ratio, width, lyric.width, lyric.scrollAnchor)

        Behavior on x {
            enabled: !lyric.fits
            SmoothedAnimation {
                duration: 300
                velocity: 150
            }
        }

        Text {
            id: base
            objectName: "barLyricText"
            anchors.verticalCenter: parent.verticalCenter
            text: lyric.shownText
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.bold: true
            color: AppTheme.textMuted
        }

        Item {
            objectName: "barLyricHighlight"
            width: base.implicitWidth * lyric.ratio
            height: parent.height
            clip: true
            visible: lyric.ratio > 0

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: lyric.shownText
                textFormat: Text.PlainText
                font: base.font
                color: AppTheme.accentText
            }
        }
    }
}
