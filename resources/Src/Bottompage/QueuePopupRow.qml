import QtQuick
import MireloUi
import "PlayerFormat.js" as PlayerFormat

// One song of the queue popup: a click plays it.
SongRow {
    id: row

    property int rowIndex: 0
    property string duration
    property bool removable: true

    signal playRequested(int index)
    signal removeRequested(int index)

    compact: true
    showCover: false
    number: rowIndex + 1
    durationText: PlayerFormat.popupDuration(duration)
    durationName: "queuePopupRowDuration"
    actionsAllowed: removable
    actionsAlwaysShown: true
    clickable: true
    actionCount: 1
    onActivated: playRequested(rowIndex)

    SongActionButton {
        objectName: "queuePopupRowDelete"
        implicitWidth: 24
        implicitHeight: 24
        iconSource: "qrc:/image/close_line.png"
        toolTip: qsTr("从播放列表中移除")
        onClicked: row.removeRequested(row.rowIndex)
    }
}
