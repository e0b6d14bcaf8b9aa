import QtQuick
import "Shaped.js" as Shaped

// A monochrome icon image drawn in one colour.
Item {
    id: tintedIcon

    property url source
    property color color

    implicitWidth: 16
    implicitHeight: 16

    Image {
        anchors.fill: parent
        source: Shaped.tint(tintedIcon.source, tintedIcon.color)
        sourceSize.width: Math.ceil(tintedIcon.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(tintedIcon.height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
