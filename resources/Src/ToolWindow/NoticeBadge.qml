import QtQuick

// A round badge with one sign in it: a tick or a cross from the icon set.
Rectangle {
    id: badge

    property int size: 36
    property color fillColor
    property color markColor
    property url markSource
    property int markPixelSize: 16

    width: size
    height: size
    radius: size / 2
    color: fillColor
    border.width: 1.5
    border.color: markColor

    TintedIcon {
        anchors.centerIn: parent
        width: badge.markPixelSize
        height: badge.markPixelSize
        source: badge.markSource
        color: badge.markColor
    }
}
