import QtQuick
import QtQuick.Controls
import MireloUi

// What every dialog shares: modal and centred over the window on a dimmed
// veil, a rounded framed card that pops in and fades out.
Popup {
    id: frame

    // A second, accent-coloured outline around the card.
    property bool accentOutline: false

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 0

    Overlay.modal: Rectangle {
        color: AppTheme.dialogOverlay
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 200
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "scale"
            from: 0.85
            to: 1.0
            duration: 200
            easing.type: Easing.OutBack
        }
    }

    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: AppTheme.animFast
            easing.type: Easing.InCubic
        }
        NumberAnimation {
            property: "scale"
            from: 1.0
            to: 0.85
            duration: AppTheme.animFast
            easing.type: Easing.InCubic
        }
    }

    background: Rectangle {
        radius: AppTheme.radiusLarge
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder

        Rectangle {
            visible: frame.accentOutline
            anchors.fill: parent
            anchors.margins: -1
            radius: AppTheme.radiusLarge + 1
            color: "transparent"
            border.width: 1
            border.color: AppTheme.dialogAccentBorder
        }
    }
}
