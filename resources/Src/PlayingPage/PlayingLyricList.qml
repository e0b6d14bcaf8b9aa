pragma ComponentBehavior: Bound
import QtQuick

// The lyric lines, the current one kept around the middle of the list.
ListView {
    id: list

    property var lines: []
    property int lineIndex: 0
    property int charIndex: -1
    property real charProgress: 0
    property color accent: "#FF6B6B"

    clip: true
    cacheBuffer: 150
    spacing: 8
    interactive: false
    model: lines
    currentIndex: lines.length > 0 ? Math.max(0, Math.min(lineIndex, lines.length - 1)) : -1
    highlightRangeMode: ListView.ApplyRange
    preferredHighlightBegin: 0.4 * height
    preferredHighlightEnd: 0.6 * height
    highlightMoveDuration: 400
    highlightMoveVelocity: -1
    highlightFollowsCurrentItem: true

    delegate: PlayingLyricRow {
        required property int index
        required property var modelData

        width: list.width
        text: modelData.text
        charCount: modelData.charCount
        current: index === list.currentIndex
        charIndex: list.charIndex
        charProgress: list.charProgress
        accent: list.accent
    }
}
