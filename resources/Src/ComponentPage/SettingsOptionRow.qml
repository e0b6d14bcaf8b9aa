pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// A labelled group of buttons of which one is chosen, with an optional note
// after them: options is a list of { text, value }; chosen(value) follows a
// click.
Row {
    id: row

    property string label: ""
    property string note: ""
    property var options: []
    property var current
    property int labelWidth: 150
    // The label's natural width, for the page to size its label column.
    readonly property real labelImplicitWidth: labelText.implicitWidth

    signal chosen(var value)

    spacing: AppTheme.spacingSmall

    Text {
        id: labelText
        width: row.labelWidth
        height: 32
        verticalAlignment: Text.AlignVCenter
        text: row.label
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: AppTheme.textPrimary
    }

    Repeater {
        model: row.options

        SettingsButton {
            required property var modelData
            required property int index

            objectName: row.objectName + "_" + index
            text: modelData.text
            selected: modelData.value === row.current
            Accessible.name: qsTr("%1：%2").arg(row.label).arg(modelData.text)
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: row.chosen(modelData.value)
        }
    }

    Text {
        objectName: row.objectName + "Note"
        height: 32
        verticalAlignment: Text.AlignVCenter
        visible: row.note !== ""
        text: row.note
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        color: AppTheme.textMuted
    }
}
