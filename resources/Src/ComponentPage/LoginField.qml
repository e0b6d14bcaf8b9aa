import QtQuick
import QtQuick.Controls
import MireloUi

// A text field of the login dialog: rounded, with a focus border.
TextField {
    id: field

    implicitHeight: 42
    leftPadding: 14
    rightPadding: 14
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textPlaceholder
    selectByMouse: true
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgInput
        border.width: 1
        border.color: field.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle

        Behavior on border.color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }
    }
}
