import QtQuick
import "../BasicConfig"

// A labelled group of buttons of which one is chosen: options is a list of
// { text, value }; chosen(value) follows a click.
Row {
    id: row

    property string label: ""
    property var options: []
    property var current
    property int labelWidth: 150

    signal chosen(var value)

    spacing: AppTheme.spacingSmall

    Text {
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
            Accessible.name: row.label + "：" + modelData.text
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: row.chosen(modelData.value)
        }
    }
}
