import QtQuick
import QtQuick.Templates as T
import MireloUi

// A pill button of the settings page; `selected` marks the chosen one of a
// group, `danger` an action that removes something.
T.Button {
    id: button

    property bool selected: false
    property bool danger: false

    implicitWidth: Math.max(72, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 32
    leftPadding: AppTheme.spacingLarge
    rightPadding: AppTheme.spacingLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: height / 2
        color: button.danger ? (button.hovered ? AppTheme.dangerHover : AppTheme.errorColor)
                             : button.selected ? AppTheme.accentFill
                             : button.hovered ? AppTheme.bgCardHover : AppTheme.bgCard
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? AppTheme.borderFocus
                                         : button.selected || button.danger ? "transparent"
                                         : AppTheme.borderDefault
        opacity: button.enabled ? 1 : 0.5

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }
    }

    contentItem: Text {
        text: button.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: button.selected || button.danger ? AppTheme.textOnAccent : AppTheme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
