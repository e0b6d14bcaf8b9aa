import QtQuick
import Qt5Compat.GraphicalEffects

// A monochrome icon image drawn in one colour.
Item {
    id: tintedIcon

    property url source
    property color color

    implicitWidth: 16
    implicitHeight: 16

    Image {
        id: image
        anchors.fill: parent
        source: tintedIcon.source
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: parent
        source: image
        color: tintedIcon.color
    }
}
