import QtQuick
import MireloUi

// A room activity line of the timeline (someone joined, added a song, ...).
Item {
    id: entry

    property var line: ({})
    property real listWidth: 400

    readonly property real time: Number(line.time) || 0
    readonly property string who: line.nickname ? String(line.nickname)
                                                : (line.userid ? String(line.userid) : "")

    implicitWidth: listWidth
    implicitHeight: row.height

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: AppTheme.spacingTiny + 2

        RoomAvatar {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: entry.line.avatar_url ? String(entry.line.avatar_url) : ""
        }

        Text {
            objectName: "actionLineText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.min(entry.listWidth - 60, 360))
            text: (entry.time > 0 ? Qt.formatTime(new Date(entry.time * 1000), "hh:mm") + " " : "")
                  + entry.who + " " + (entry.line.message !== undefined ? String(entry.line.message) : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.textSecondary
        }
    }
}
