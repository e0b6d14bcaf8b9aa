pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// One of the window's panels: a rounded rectangle whose chosen corners are
// squared off by small squares of the same colour, so that the panels
// together form one rectangle with four curved outer corners.
Rectangle {
    id: panel

    property bool squareTopLeft: false
    property bool squareTopRight: false
    property bool squareBottomLeft: false
    property bool squareBottomRight: false

    radius: AppTheme.radiusXL

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animThemeTransition
        }
    }

    component CornerSquare: Rectangle {
        width: AppTheme.radiusXL
        height: AppTheme.radiusXL
        color: panel.color
    }

    CornerSquare {
        visible: panel.squareTopLeft
        anchors.top: parent.top
        anchors.left: parent.left
    }
    CornerSquare {
        visible: panel.squareTopRight
        anchors.top: parent.top
        anchors.right: parent.right
    }
    CornerSquare {
        visible: panel.squareBottomLeft
        anchors.bottom: parent.bottom
        anchors.left: parent.left
    }
    CornerSquare {
        visible: panel.squareBottomRight
        anchors.bottom: parent.bottom
        anchors.right: parent.right
    }
}
