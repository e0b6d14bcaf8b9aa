import QtQuick
import Qt5Compat.GraphicalEffects

// A round picture of a member; the default face when the address is empty
// or the picture cannot be loaded.
Item {
    id: avatar

    property string source: ""
    readonly property url fallback: "qrc:/image/touxi.jpg"
    property bool _failed: false

    onSourceChanged: _failed = false

    implicitWidth: 28
    implicitHeight: 28

    Image {
        id: picture
        anchors.fill: parent
        source: avatar.source !== "" && !avatar._failed ? avatar.source : avatar.fallback
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
        visible: false
        onStatusChanged: {
            if (status === Image.Error)
                avatar._failed = true
        }
    }

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: mask
    }
}
