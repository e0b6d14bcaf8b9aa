pragma ComponentBehavior: Bound
import QtQuick
import MireloUi
import "../Bottompage/PlayerFormat.js" as PlayerFormat

// The desktop lyric line as a column of characters, punctuation turned on
// its side. A column taller than the view scrolls like the row form.
Item {
    id: line

    property string text
    property real ratio: 0
    property real pixelSize: 22
    property real maxViewHeight: 1000
    readonly property real columnHeight: column.implicitHeight
    readonly property real cellWidth: pixelSize + 10
    readonly property var characters: Array.from(text)

    readonly property string punctuation: "，。！？：；、（）—…“”‘’"

    function turned(ch) {
        if (ch.length === 1 && ch.charCodeAt(0) < 128)
            return !/[ A-Za-z0-9]/.test(ch)
        return punctuation.indexOf(ch) >= 0
    }

    component CharacterColumn: Column {
        id: chars

        property color color: "white"
        property color outline: "#40000000"

        spacing: 2

        Repeater {
            model: line.characters

            Item {
                required property string modelData

                width: line.cellWidth
                height: glyph.font.pixelSize

                Text {
                    id: glyph
                    anchors.centerIn: parent
                    text: parent.modelData
                    textFormat: Text.PlainText
                    rotation: line.turned(parent.modelData) ? 90 : 0
                    font.family: AppTheme.fontFamily
                    font.pixelSize: Math.max(1, line.pixelSize)
                    font.bold: true
                    color: chars.color
                    style: Text.Outline
                    styleColor: chars.outline
                }
            }
        }
    }

    Item {
        id: view
        objectName: "desktopLyricsColumnView"
        anchors.centerIn: parent
        width: line.cellWidth
        height: Math.max(0, Math.min(line.columnHeight, line.maxViewHeight))
        clip: true

        Item {
            id: strip
            width: parent.width
            height: line.columnHeight
            y: -PlayerFormat.scrollOffset(line.ratio, line.columnHeight, view.height, 0.4)

            Behavior on y {
                NumberAnimation {
                    duration: 300
                    easing.type: Easing.OutCubic
                }
            }

            CharacterColumn {
                id: column
            }

            Item {
                objectName: "desktopLyricsColumnHighlight"
                width: parent.width
                height: line.columnHeight * line.ratio
                clip: true
                visible: line.ratio > 0

                CharacterColumn {
                    color: AppTheme.accent
                    outline: AppTheme.accentGlow
                }
            }
        }
    }
}
