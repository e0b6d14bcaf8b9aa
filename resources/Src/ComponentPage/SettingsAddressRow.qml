import QtQuick
import QtQuick.Templates as T
import MireloUi

// One service setting: its label, a text field holding the value in use and
// a save button. A refused value keeps the old one and says why.
Column {
    id: row

    property string label: ""
    // AppSettings.ServiceField
    property int field: 0
    property string value: ""
    property string placeholder: ""
    // Said once a value is kept.
    property string savedNote: qsTr("已保存，立即生效")
    property int labelWidth: 150
    // The label's natural width, for the page to size its label column.
    readonly property real labelImplicitWidth: labelText.implicitWidth
    property string message: ""
    property bool messageIsError: false
    readonly property AppSettings settings: Controllers.appSettings
    readonly property bool overridden: settings !== null && settings.isServiceValueOverridden(field)
    readonly property alias input: input

    function save() {
        if (!settings)
            return
        const problem = settings.setServiceValue(field, input.text)
        messageIsError = problem !== ""
        message = problem !== "" ? problem : savedNote
        if (problem === "")
            input.text = Qt.binding(() => row.value)
    }

    spacing: AppTheme.spacingTiny

    Row {
        spacing: AppTheme.spacingSmall

        Text {
            id: labelText
            width: row.labelWidth
            height: 34
            verticalAlignment: Text.AlignVCenter
            text: row.label
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textPrimary
        }

        T.TextField {
            id: input
            objectName: row.objectName + "Input"
            width: row.width - row.labelWidth - saveButton.width - 2 * AppTheme.spacingSmall
            height: 34
            leftPadding: AppTheme.spacingMedium
            rightPadding: AppTheme.spacingMedium
            verticalAlignment: TextInput.AlignVCenter
            text: row.value
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textPrimary
            selectionColor: AppTheme.accentDim
            selectedTextColor: AppTheme.textPrimary
            selectByMouse: true
            Accessible.name: row.label
            onAccepted: row.save()
            onTextEdited: row.message = ""

            background: Rectangle {
                radius: AppTheme.radiusSmall
                color: AppTheme.bgInput
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? AppTheme.borderFocus
                                                : row.messageIsError && row.message !== "" ? AppTheme.errorColor
                                                : AppTheme.borderSubtle
            }

            Text {
                x: input.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text === "" && !input.activeFocus
                text: row.placeholder
                font: input.font
                color: AppTheme.textPlaceholder
                textFormat: Text.PlainText
            }
        }

        SettingsButton {
            id: saveButton
            objectName: row.objectName + "Save"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("保存")
            Accessible.name: qsTr("保存%1").arg(row.label)
            onClicked: row.save()
        }
    }

    Text {
        objectName: row.objectName + "Message"
        x: row.labelWidth + AppTheme.spacingSmall
        width: row.width - x
        visible: text !== ""
        text: row.message !== "" ? row.message
                                 : row.overridden ? qsTr("当前由环境变量指定，此处的设置在未设置该变量时使用") : ""
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 12
        color: row.message === "" ? AppTheme.textMuted
                                  : row.messageIsError ? AppTheme.errorColor : AppTheme.successColor
        textFormat: Text.PlainText
    }
}
