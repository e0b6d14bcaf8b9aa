import QtQuick
import QtQuick.Templates as T
import MireloUi

// A labelled on/off switch with an optional note after it.
Row {
    id: row

    property string label: ""
    property string note: ""
    property bool checked: false
    property int labelWidth: 150
    // The label's natural width, for the page to size its label column.
    readonly property real labelImplicitWidth: labelText.implicitWidth
    readonly property alias control: switchControl

    signal toggled(bool checked)

    spacing: AppTheme.spacingSmall
    height: 32

    Text {
        id: labelText
        width: row.labelWidth
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        text: row.label
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textPrimary
    }

    T.Switch {
        id: switchControl
        objectName: row.objectName + "Switch"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 24
        checked: row.checked
        focusPolicy: Qt.StrongFocus
        Accessible.name: row.label
        Keys.onReturnPressed: {
            switchControl.toggle()
            switchControl.toggled()
        }
        onToggled: {
            row.toggled(checked)
            // The setting decides from now on, as before the click.
            checked = Qt.binding(() => row.checked)
        }

        indicator: Rectangle {
            width: switchControl.width
            height: switchControl.height
            radius: height / 2
            color: switchControl.checked ? AppTheme.accent : AppTheme.progressTrack
            border.width: switchControl.visualFocus ? 2 : 0
            border.color: AppTheme.borderFocus

            Behavior on color {
                ColorAnimation {
                    duration: AppTheme.animFast
                }
            }

            Rectangle {
                width: parent.height - 6
                height: width
                radius: width / 2
                y: 3
                x: switchControl.checked ? parent.width - width - 3 : 3
                color: AppTheme.textOnAccent

                Behavior on x {
                    NumberAnimation {
                        duration: AppTheme.animFast
                    }
                }
            }
        }
    }

    Text {
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        visible: row.note !== ""
        text: row.note
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        color: AppTheme.textMuted
    }
}
