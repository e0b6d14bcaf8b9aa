import QtQuick
import "../BasicConfig"
import "../ToolWindow"

// Minimize, maximize/restore and close buttons of the main window.
Row {
    id: buttons

    readonly property bool maximized: root.visibility === Window.Maximized

    spacing: AppTheme.spacingSmall

    CircleIconButton {
        objectName: "minimizeButton"
        toolTip: qsTr("最小化")
        iconSource: "qrc:/image/minus_line.png"
        onClicked: root.showMinimized()
    }

    CircleIconButton {
        objectName: "maximizeButton"
        toolTip: buttons.maximized ? qsTr("还原") : qsTr("最大化")
        iconSource: buttons.maximized ? "qrc:/image/fullscreen-exit_line.png" : "qrc:/image/fullscreen_line.png"
        onClicked: {
            if (buttons.maximized) {
                root.showNormal()
                root.setPanelRadius(AppTheme.radiusXL)
            } else {
                root.showMaximized()
                root.setPanelRadius(0)
            }
        }
    }

    CircleIconButton {
        objectName: "closeButton"
        toolTip: qsTr("关闭")
        iconSource: "qrc:/image/close-circle_line.png"
        hoverColor: AppTheme.accentHover
        onClicked: root.close()
    }
}
