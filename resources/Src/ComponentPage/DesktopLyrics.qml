import QtQuick
import QtQuick.Window
import MireloUi
import "../Bottompage/PlayerFormat.js" as PlayerFormat
import "../Bottompage/PlayerActions.js" as PlayerActions

// The desktop lyrics: the current line over the desktop, filled as it is
// sung, in a row or a column. It can be dragged, scaled, turned and locked;
// its place and form are kept in the lyrics settings.
Window {
    id: win

    readonly property LyricsConfigManager config: Controllers.lyricsConfig
    readonly property PlaylistManager player: Controllers.playlistmanager
    readonly property WebSocketClient room: Controllers.websocket

    // The window's own copies of the settings, written back by save().
    property bool isVertical: false
    property bool locked: false
    property real scale: 1.0
    property int fontSize: 22
    property bool showControls: false

    readonly property color textColor: "white"
    readonly property color activeButtonColor: Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.8)

    readonly property string lyricText: player && player.currlyric !== "" ? player.currlyric : qsTr("Mirelo音乐")
    readonly property real ratio: player ? PlayerFormat.sungRatio(player.lyricCharIndex, player.lyricCharProgress,
                                                                  player.lyricCharCount, lyricText) : 0
    readonly property real availableWidth: Screen.desktopAvailableWidth
    readonly property real availableHeight: Screen.desktopAvailableHeight

    readonly property real areaWidth: isVertical ? fontSize * scale + 30
                                                 : Math.min(horizontalText.textWidth + 30, 0.8 * availableWidth)
    readonly property real areaHeight: isVertical ? Math.min(verticalText.columnHeight + 30, 0.8 * availableHeight)
                                                  : 50 * scale
    readonly property real controlsGap: 8 * scale

    // Keeps the window's centre (and in the row form its middle) in place
    // while its size follows the text; off until the first placement.
    property bool keepCentre: false
    property real _lastWidth: 0
    property real _lastHeight: 0
    property bool _ready: false

    function log(message) {
        console.log("[DesktopLyrics] " + message)
    }

    function horizontalDefault(areaW, areaH) {
        return Qt.point(Math.floor((areaW - width) / 2), areaH - height - 50)
    }

    // The settings describe the window at the size it had when saved; its
    // size now follows the text, so the row form keeps that rectangle's
    // middle and bottom edge, the column form its right edge and middle.
    function configuredPosition() {
        if (!config)
            return null
        const w = isVertical ? config.verticalWidth : config.horizontalWidth
        const h = isVertical ? config.verticalHeight : config.horizontalHeight
        const cx = isVertical ? config.verticalX : config.horizontalX
        const cy = isVertical ? config.verticalY : config.horizontalY
        if (cx === 0 && cy === 0)
            return Qt.point(0, 0)
        const cw = w > 0 ? w : width
        const ch = h > 0 ? h : height
        return isVertical ? Qt.point(cx + cw - width, cy + Math.floor((ch - height) / 2))
                          : Qt.point(cx + Math.floor((cw - width) / 2), cy + ch - height)
    }

    function restorePosition() {
        const areaW = availableWidth
        const areaH = availableHeight
        if (areaW <= 0 || areaH <= 0) {
            log("no available desktop area, position unchanged")
            return
        }
        let pos = configuredPosition()
        log("configured position " + (pos ? pos.x + "," + pos.y : "none"))
        if (!pos || (pos.x === 0 && pos.y === 0)) {
            pos = isVertical ? Qt.point(areaW - width - 20, Math.floor((areaH - height) / 2))
                             : horizontalDefault(areaW, areaH)
            log("using the default position " + pos.x + "," + pos.y)
        }
        if (pos.x + width < 0 || pos.x > areaW || pos.y + height < 0 || pos.y > areaH) {
            pos = horizontalDefault(areaW, areaH)
            log("position off-screen, using " + pos.x + "," + pos.y)
        }
        x = pos.x
        y = pos.y
        log("placed at " + x + "," + y)
    }

    function save() {
        if (!config)
            return
        if (isVertical) {
            config.verticalX = x
            config.verticalY = y
            config.verticalWidth = width
            config.verticalHeight = height
        } else {
            config.horizontalX = x
            config.horizontalY = y
            config.horizontalWidth = width
            config.horizontalHeight = height
        }
        config.isVertical = isVertical
        config.locked = locked
        config.scale = scale
        config.fontSize = fontSize
        config.saveConfig()
    }

    function zoomOut() {
        if (scale > 0.6) {
            scale = scale - 0.1
            save()
        }
    }

    function zoomIn() {
        if (scale < 1.5) {
            scale = scale + 0.1
            save()
        }
    }

    // The place of the form left is saved first, then the new form is
    // placed and saved too, so that it is the one restored next time.
    function toggleOrientation() {
        save()
        keepCentre = false
        isVertical = !isVertical
        restorePosition()
        keepCentre = true
        save()
    }

    function setLocked(value) {
        locked = value
        save()
    }

    objectName: "desktopLyrics"
    title: qsTr("Mirelo音乐 - 桌面歌词")
    color: "transparent"
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool | Qt.WindowDoesNotAcceptFocus

    width: isVertical ? Math.max(areaWidth + 70, 44 * scale + 16) : Math.max(areaWidth + 20, controls.width + 20)
    height: isVertical ? Math.max(areaHeight + 20, controls.height + 20)
                       : Math.max(areaHeight + 70, 28 * scale + 16 + 8 * scale)

    onWidthChanged: {
        if (keepCentre && _lastWidth > 0)
            x = Math.round(x - (width - _lastWidth) / 2)
        _lastWidth = width
    }
    onHeightChanged: {
        if (keepCentre && _lastHeight > 0 && !isVertical)
            y = Math.round(y - (height - _lastHeight) / 2)
        _lastHeight = height
    }
    onLockedChanged: {
        if (_ready)
            lockTip.flash()
    }
    onClosing: save()

    Component.onCompleted: {
        if (config) {
            isVertical = config.isVertical
            locked = config.locked
            scale = config.scale
            fontSize = config.fontSize
        }
        _lastWidth = width
        _lastHeight = height
        restorePosition()
        keepCentreTimer.start()
        _ready = true
    }

    Timer {
        id: keepCentreTimer
        interval: 300
        onTriggered: win.keepCentre = true
    }

    Item {
        id: content
        anchors.fill: parent

        HoverHandler {
            id: hover
            onHoveredChanged: {
                if (hovered) {
                    hideTimer.stop()
                    win.showControls = true
                } else {
                    hideTimer.restart()
                }
            }
        }

        Timer {
            id: hideTimer
            interval: 1500
            onTriggered: win.showControls = hover.hovered
        }

        Item {
            id: area
            objectName: "desktopLyricsArea"
            width: win.areaWidth
            height: win.areaHeight
            // Centred, moved aside just enough for the controls at large scales.
            x: win.isVertical ? Math.max((win.width - width) / 2, 8 * win.scale + controls.width + 4)
                              : (win.width - width) / 2
            y: win.isVertical ? (win.height - height) / 2
                              : Math.min(Math.max((win.height - height) / 2, controls.height + win.controlsGap + 4),
                                         win.height - height)

            DesktopLyricsHorizontal {
                id: horizontalText
                anchors.fill: parent
                text: win.lyricText
                ratio: win.ratio
                pixelSize: win.fontSize * win.scale
                maxViewWidth: 0.8 * win.availableWidth - 30
                opacity: win.isVertical ? 0 : 1
                visible: opacity > 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 200
                        easing.type: Easing.OutCubic
                    }
                }
            }

            DesktopLyricsVertical {
                id: verticalText
                anchors.fill: parent
                text: win.lyricText
                ratio: win.ratio
                pixelSize: win.fontSize * win.scale
                maxViewHeight: 0.8 * win.availableHeight - 30
                opacity: win.isVertical ? 1 : 0
                visible: opacity > 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 200
                        easing.type: Easing.OutCubic
                    }
                }
            }

            MouseArea {
                property point pressGlobal
                property point pressWindow

                objectName: "desktopLyricsDragArea"
                anchors.fill: parent
                enabled: !win.locked
                acceptedButtons: Qt.LeftButton
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.ArrowCursor
                onPressed: mouse => {
                    pressGlobal = mapToGlobal(mouse.x, mouse.y)
                    pressWindow = Qt.point(win.x, win.y)
                }
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    const now = mapToGlobal(mouse.x, mouse.y)
                    const left = win.screen.virtualX
                    const top = win.screen.virtualY
                    const nx = pressWindow.x + now.x - pressGlobal.x
                    const ny = pressWindow.y + now.y - pressGlobal.y
                    win.x = Math.round(Math.max(left - win.width + 50, Math.min(left + win.screen.width - 50, nx)))
                    win.y = Math.round(Math.max(top - win.height + 50, Math.min(top + win.screen.height - 50, ny)))
                }
                onReleased: win.save()
            }
        }

        DesktopLyricsControls {
            id: controls
            objectName: "desktopLyricsControls"
            uiScale: win.scale
            vertical: win.isVertical
            locked: win.locked
            paused: win.player === null || win.player.isPaused
            activeColor: win.activeButtonColor
            x: win.isVertical ? 8 * win.scale : (win.width - width) / 2
            y: win.isVertical ? area.y + (area.height - height) / 2 : area.y - win.controlsGap - height
            opacity: win.showControls ? 1 : 0
            visible: opacity > 0
            onZoomOut: win.zoomOut()
            onZoomIn: win.zoomIn()
            onToggleOrientation: win.toggleOrientation()
            onTogglePlay: PlayerActions.togglePlay(win.player, win.room)
            onLock: win.setLocked(true)
            onUnlock: win.setLocked(false)

            Behavior on opacity {
                NumberAnimation {
                    duration: AppTheme.animFast
                }
            }
        }

        DesktopLyricsLockTip {
            id: lockTip
            objectName: "desktopLyricsLockTip"
            anchors.centerIn: parent
            locked: win.locked
        }
    }
}
