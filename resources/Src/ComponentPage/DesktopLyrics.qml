import QtQuick
import QtQuick.Window

Window {
    id: desktopLyrics
    objectName: "desktopLyricsWindow"
    width: 800
    height: 120
    color: "transparent"
    flags: Qt.FramelessWindowHint | Qt.Tool
}
