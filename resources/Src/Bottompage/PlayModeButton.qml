import QtQuick
import MireloUi

// Cycles the play mode of the user's queue: list loop, repeat one, shuffle,
// stop after the list. In together mode the room decides the order.
CircleIconButton {
    id: button

    property PlaylistManager player: null
    property bool together: false
    readonly property int mode: player ? player.playMode : 0
    readonly property var names: [qsTr("列表循环"), qsTr("单曲循环"), qsTr("随机播放"), qsTr("顺序播放")]
    readonly property var icons: ["liebiaoxunhuan.png", "danquxunhuan.png", "suijibofang.png", "shunxubofang.png"]
    readonly property string modeName: names[mode] || names[0]

    function cycle() {
        if (player && !together)
            player.cyclePlayMode()
    }

    width: 32
    height: 32
    iconSize: 16
    iconSource: "qrc:/image/" + (icons[mode] || icons[0])
    iconColor: hovered && !together ? AppTheme.iconHover : AppTheme.textMuted
    opacity: together ? 0.3 : 1.0
    onClicked: cycle()

    toolTip: together ? qsTr("一起听时由房间决定播放顺序") : modeName
    inert: together
    Accessible.name: qsTr("播放模式：%1").arg(modeName)
}
