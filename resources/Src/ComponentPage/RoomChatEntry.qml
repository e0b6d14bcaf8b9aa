import QtQuick
import MireloUi

// A chat line of the room timeline: avatar, name and time over the text and
// the line's sending state.
Row {
    id: entry

    property var line: ({})
    property real listWidth: 400
    property bool confirmed: false

    readonly property string name: line.nickname ? String(line.nickname)
                                                 : (line.userid ? String(line.userid) : qsTr("未知"))
    readonly property real time: Number(line.time) || 0
    readonly property bool sending: line.status === "sending" && !confirmed
    // A late echo confirms a failed line too.
    readonly property bool failed: line.status === "failed" && !confirmed

    signal retryRequested

    spacing: AppTheme.spacingSmall

    RoomAvatar {
        width: 28
        height: 28
        source: entry.line.avatarUrl ? String(entry.line.avatarUrl) : ""
    }

    Column {
        spacing: AppTheme.spacingTiny

        Row {
            spacing: AppTheme.spacingSmall

            Text {
                id: nameText
                text: entry.name
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: AppTheme.accentText
            }

            Text {
                anchors.baseline: nameText.baseline
                visible: entry.time > 0
                text: Qt.formatTime(new Date(entry.time * 1000), "hh:mm")
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                color: AppTheme.textDim
            }
        }

        Row {
            spacing: AppTheme.spacingTiny

            Text {
                objectName: "chatLineText"
                width: Math.min(implicitWidth, Math.min(entry.listWidth - 90, 380))
                text: entry.line.message !== undefined ? String(entry.line.message) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.textSecondary
            }

            RoomStatusMark {
                objectName: "chatStatusMark"
                sending: entry.sending
                failed: entry.failed
                visible: entry.sending || entry.failed
                onRetryRequested: entry.retryRequested()
            }
        }
    }
}
