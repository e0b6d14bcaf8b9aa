import QtQuick
import "../ToolWindow/Shaped.js" as Shaped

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
        source: Shaped.circle(avatar.source !== "" && !avatar._failed ? avatar.source : avatar.fallback)
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
        onStatusChanged: {
            if (status === Image.Error)
                avatar._failed = true
        }
    }
}
