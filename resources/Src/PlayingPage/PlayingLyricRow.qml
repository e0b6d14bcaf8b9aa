import QtQuick
import MireloUi
import "../Bottompage/PlayerFormat.js" as PlayerFormat

// One line of the now-playing lyrics. The current line is larger and fills
// with the accent colour word by word; a line too wide for the list shrinks
// to fit.
Item {
    id: row
    objectName: "playingLyricRow"

    property string text
    property int charCount: 0
    property bool current: false
    property int charIndex: -1
    property real charProgress: 0
    property color accent: "#FF6B6B"
    // The words of the current line still to be sung, and those sung.
    readonly property color unsungColour: "#B4B4BC"
    readonly property color sungColour: PlayerFormat.sungColour(accent, unsungColour)

    readonly property real ratio: current ? PlayerFormat.sungRatio(charIndex, charProgress, charCount, text) : 0

    height: base.contentHeight + 8
    opacity: current ? 1.0 : 0.7

    Text {
        id: base
        objectName: "playingLyricText"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: row.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        font.family: AppTheme.fontFamily
        font.pixelSize: row.current ? 20 : 16
        font.bold: row.current
        color: row.current ? row.unsungColour : "#dddddd"
    }

    Item {
        objectName: "playingLyricHighlight"
        x: (row.width - base.contentWidth) / 2
        width: base.contentWidth * row.ratio
        height: parent.height
        clip: true
        visible: row.current && row.charIndex >= 0 && row.ratio > 0

        Text {
            x: -parent.x
            anchors.verticalCenter: parent.verticalCenter
            width: row.width
            text: row.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            font: base.font
            color: row.sungColour
        }
    }
}
