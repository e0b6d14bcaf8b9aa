import QtQuick
import MireloUi

// Position, progress track and length of the current song.
Row {
    id: progress

    property string position: "00:00"
    property string length: "00:00"
    property alias percent: track.percent
    property alias downloadProgress: track.downloadProgress
    property alias together: track.together
    property alias trackWidth: track.width

    signal seekRequested(real fraction)

    readonly property color timeColor: AppTheme.isDark ? "#99FFFFFF" : AppTheme.textMuted

    spacing: 10

    Text {
        objectName: "barPosition"
        anchors.verticalCenter: parent.verticalCenter
        text: progress.position
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        color: progress.timeColor
    }

    BarProgressTrack {
        id: track
        objectName: "barProgress"
        anchors.verticalCenter: parent.verticalCenter
        onSeekRequested: fraction => progress.seekRequested(fraction)
    }

    Text {
        objectName: "barDuration"
        anchors.verticalCenter: parent.verticalCenter
        text: progress.length
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
        color: progress.timeColor
    }
}
