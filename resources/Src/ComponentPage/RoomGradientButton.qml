import QtQuick
import MireloUi

// A pill button filled with the accent gradient, reversed while hovered.
Rectangle {
    id: button

    property string text: ""
    property int fontSize: 12
    property bool fontBold: false
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    implicitWidth: 56
    implicitHeight: 28
    radius: height / 2

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: button.hovered ? AppTheme.accentFillHover : AppTheme.accentFill
        }
        GradientStop {
            position: 1
            color: button.hovered ? AppTheme.accentFill : AppTheme.accentFillHover
        }
    }

    Text {
        anchors.centerIn: parent
        text: button.text
        font.family: AppTheme.fontFamily
        font.pixelSize: button.fontSize
        font.bold: button.fontBold
        color: AppTheme.textOnAccent
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
