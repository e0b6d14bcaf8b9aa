pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import MireloUi
import "Shortcuts.js" as Shortcuts

// The list of the main window's keys (F1).
DialogFrame {
    id: help

    // As wide as the longest line, in any language.
    width: Math.max(360, entries.implicitWidth + 2 * padding)
    padding: AppTheme.spacingXL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Column {
        id: entries

        spacing: AppTheme.spacingSmall

        Text {
            text: qsTr("快捷键")
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: AppTheme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Repeater {
            model: Shortcuts.list

            Row {
                id: entry

                required property var modelData

                objectName: "shortcutEntry"
                spacing: AppTheme.spacingMedium
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("%1：%2").arg(modelData.keys).arg(modelData.action)

                Text {
                    width: 130
                    text: entry.modelData.keys
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.accentText
                }

                Text {
                    text: entry.modelData.action
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.textSecondary
                }
            }
        }
    }
}
