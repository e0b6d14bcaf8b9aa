import QtQuick
import QtQuick.Controls
import MireloUi

// An entry of a ThemedMenu: its text, a check mark when it is the current
// choice, a fill while hovered or focused by the keyboard.
MenuItem {
    id: item

    property bool current: false

    implicitHeight: 32
    leftPadding: AppTheme.spacingMedium
    rightPadding: AppTheme.spacingMedium

    contentItem: Row {
        spacing: AppTheme.spacingSmall

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: !item.enabled ? AppTheme.textDim : (item.current ? AppTheme.accent : AppTheme.textPrimary)
        }

        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            visible: item.current
            source: "qrc:/image/check.png"
            color: AppTheme.accentText
        }
    }

    background: Rectangle {
        radius: AppTheme.radiusSmall - 2
        color: item.highlighted || item.hovered ? AppTheme.bgCardHover : "transparent"
    }
}
