.pragma library

// The keys of the main window, in the order the shortcut list shows them:
// the key sequence, how it is written for the user, and what it does.
var playPause = "Space"
var previous = "Ctrl+Left"
var next = "Ctrl+Right"
var seekBack = "Left"
var seekForward = "Right"
var volumeUp = "Ctrl+Up"
var volumeDown = "Ctrl+Down"
var mute = "Ctrl+M"
var search = "Ctrl+F"
var desktopLyrics = "Ctrl+L"
var miniPlayer = "Ctrl+Shift+M"
var close = "Escape"
var help = "F1"

var seekStepMs = 5000
var volumeStep = 5

// Read once, after the interface language is chosen.
var list = [
    { keys: qsTr("空格"), action: qsTr("播放 / 暂停") },
    { keys: "Ctrl + ←", action: qsTr("上一首") },
    { keys: "Ctrl + →", action: qsTr("下一首") },
    { keys: "← / →", action: qsTr("后退 / 前进 5 秒") },
    { keys: "Ctrl + ↑ / ↓", action: qsTr("音量加 / 减 5%") },
    { keys: "Ctrl + M", action: qsTr("静音") },
    { keys: "Ctrl + F", action: qsTr("搜索") },
    { keys: "Ctrl + L", action: qsTr("桌面歌词") },
    { keys: "Ctrl + Shift + M", action: qsTr("迷你播放器") },
    { keys: "Esc", action: qsTr("关闭播放页或弹窗") },
    { keys: "F1 / ?", action: qsTr("快捷键列表") }
]

// How a key is written in a tooltip.
function label(sequence) {
    return sequence.replace("Left", "←").replace("Right", "→").replace("Up", "↑")
            .replace("Down", "↓").replace("Space", qsTr("空格")).replace(/\+/g, " + ")
}
