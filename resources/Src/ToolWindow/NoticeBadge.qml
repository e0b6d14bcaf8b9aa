import QtQuick

// A round badge with one sign in it (✓ or ✕).
Rectangle {
    id: badge

    property int size: 36
    property color fillColor
    property color markColor
    property string mark
    property int markPixelSize: 16

    width: size
    height: size
    radius: size / 2
    color: fillColor
    border.width: 1.5
    border.color: markColor

    Text {
        anchors.centerIn: parent
        text: badge.mark
        font.pixelSize: badge.markPixelSize
        font.bold: true
        color: badge.markColor
    }
}
