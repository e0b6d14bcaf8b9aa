import QtQuick
import "../ToolWindow/Shaped.js" as Shaped

// The cover, blurred and darkened, filling the page inside its rounded
// corners. The blurred picture is made once per cover and size.
Item {
    id: background

    property url source
    property real cornerRadius: 20

    Image {
        objectName: "playingBlur"
        anchors.fill: parent
        source: background.width > 0 && background.height > 0 ? Shaped.blur(background.source, background.cornerRadius) : ""
        sourceSize.width: background.width
        sourceSize.height: background.height
        asynchronous: true
        cache: false
    }

    Rectangle {
        anchors.fill: parent
        radius: background.cornerRadius
        color: "#80000000"
    }
}
