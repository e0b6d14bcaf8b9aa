import QtQuick
import QtQuick.Controls
import MireloUi

// A menu in the program's colours; its entries are ThemedMenuItems.
Menu {
    id: menu

    padding: AppTheme.spacingTiny

    background: Rectangle {
        implicitWidth: 160
        radius: AppTheme.radiusSmall
        color: AppTheme.bgCard
        border.width: 1
        border.color: AppTheme.borderDefault
    }
}
