import QtQuick
import "../ToolWindow/Shaped.js" as Shaped

// A picture loaded in the background, cached, cropped to fill its box and
// clipped to rounded corners (a circle when the radius is half the size).
Item {
    id: rounded

    // Picture address; only absolute addresses are loaded, so a text from the
    // service is never read as a path inside the program.
    property string source
    property alias status: image.status
    property int radius: 0
    // Decoded size; twice the shown size keeps it sharp.
    property int decodeSize: Math.max(width, height) * 2
    readonly property real _decodeScale: decodeSize / Math.max(1, width, height)
    property color placeholderColor: "transparent"
    property bool mipmap: false

    Rectangle {
        anchors.fill: parent
        radius: rounded.radius
        color: rounded.placeholderColor
        visible: image.status !== Image.Ready
    }

    Image {
        id: image
        anchors.fill: parent
        source: /^[a-z][a-z0-9+.-]*:/i.test(rounded.source)
                ? Shaped.round(rounded.source, rounded.radius, rounded.width) : ""
        asynchronous: true
        cache: true
        mipmap: rounded.mipmap
        sourceSize.width: rounded.height > 0 ? rounded.width * rounded._decodeScale : 0
        sourceSize.height: rounded.width > 0 ? rounded.height * rounded._decodeScale : 0
        visible: status === Image.Ready
    }
}
