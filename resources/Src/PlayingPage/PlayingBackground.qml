import QtQuick
import Qt5Compat.GraphicalEffects

// The cover, blurred and darkened, filling the page inside its rounded
// corners. The blur is worked out once per cover and kept as a picture.
Item {
    id: background

    property url source
    property real cornerRadius: 20

    // The blur runs on a quarter-size copy scaled up again: the same look as
    // blurring the full size with four times the radius, at a fraction of
    // the work.
    readonly property real reduction: 4

    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: background.width
            height: background.height
            radius: background.cornerRadius
        }
    }

    Item {
        id: small
        width: Math.ceil(background.width / background.reduction)
        height: Math.ceil(background.height / background.reduction)
        scale: background.reduction
        transformOrigin: Item.TopLeft

        Image {
            id: picture
            anchors.fill: parent
            source: background.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            sourceSize.width: 600
            sourceSize.height: 600
            visible: false
        }

        GaussianBlur {
            objectName: "playingBlur"
            anchors.fill: parent
            source: picture
            radius: 0.4 * Math.min(background.width, background.height) / background.reduction
            samples: 120
            transparentBorder: true
            cached: true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
    }
}
