import QtQuick
import MireloUi

// A rounded text button whose fill changes on hover.
Rectangle {
    id: button

    property alias text: label.text
    property alias textColor: label.color
    property alias fontSize: label.font.pixelSize
    property alias bold: label.font.bold
    readonly property alias implicitLabelWidth: label.implicitWidth
    property color idleColor: AppTheme.accentFill
    property color hoverColor: AppTheme.accentFillHover
    property int fadeMs: AppTheme.animFast
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    radius: height / 2
    color: hovered ? hoverColor : idleColor

    Behavior on color {
        ColorAnimation {
            duration: button.fadeMs
        }
    }

    Text {
        id: label
        anchors.centerIn: parent
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textOnAccent
        textFormat: Text.PlainText
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
