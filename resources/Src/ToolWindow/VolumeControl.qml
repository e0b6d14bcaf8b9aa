import QtQuick
import QtQuick.Controls
import MireloUi

// The volume icon: muted, low or high; the wheel over it changes the volume
// by 5 %, a click opens the slider with the mute toggle above it.
Item {
    id: control

    property PlaylistManager player: null
    property int size: 20
    property int iconSize: size
    property color color: AppTheme.iconDefault
    readonly property alias hovered: area.containsMouse
    readonly property int volume: player ? player.volume : 0
    readonly property bool muted: player !== null && player.muted
    readonly property string level: muted || volume === 0 ? "muted" : (volume < 50 ? "low" : "high")

    function step(delta) {
        if (player)
            player.setVolume(Math.max(0, Math.min(100, player.volume + delta)))
    }

    width: size
    height: size

    Accessible.role: Accessible.Button
    Accessible.name: muted ? qsTr("音量：静音") : qsTr("音量：%1%").arg(volume)
    Accessible.onPressAction: popup.open()
    ToolTip.visible: hovered && !popup.visible
    ToolTip.delay: 500
    ToolTip.text: toolTip
    readonly property string toolTip: qsTr("%1，滚轮或 Ctrl + ↑ / ↓ 调节，Ctrl + M 静音")
                                      .arg(muted ? qsTr("音量（静音）") : qsTr("音量 %1%").arg(volume))

    // The low level shows the speaker with its inner wave only.
    Item {
        objectName: "volumeIcon_" + control.level
        x: (control.width - control.iconSize) / 2
        y: (control.height - control.iconSize) / 2
        width: control.level === "low" ? Math.round(control.iconSize * 0.79) : control.iconSize
        height: control.iconSize
        clip: true

        TintedIcon {
            width: control.iconSize
            height: control.iconSize
            source: control.level === "muted" ? "qrc:/image/jingyin.png" : "qrc:/image/shenying.png"
            color: control.color
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: popup.opened ? popup.close() : popup.open()
        onWheel: wheel => {
            if (wheel.angleDelta.y !== 0)
                control.step(wheel.angleDelta.y > 0 ? 5 : -5)
        }
    }

    VolumePopup {
        id: popup
        objectName: control.objectName + "Popup"
        x: (control.width - width) / 2
        y: -height - 12
        player: control.player
    }
}
