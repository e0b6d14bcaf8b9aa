import QtQuick
import MireloUi

// Minimize, maximize/restore and close buttons of the main window.
Row {
    id: buttons

    readonly property Window window: BasicConfig.mainWindow
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized

    spacing: AppTheme.spacingSmall

    CircleIconButton {
        objectName: "minimizeButton"
        toolTip: qsTr("最小化")
        iconSource: "qrc:/image/minus_line.png"
        onClicked: {
            if (buttons.window)
                buttons.window.showMinimized()
        }
    }

    CircleIconButton {
        objectName: "maximizeButton"
        toolTip: buttons.maximized ? qsTr("还原") : qsTr("最大化")
        iconSource: buttons.maximized ? "qrc:/image/fullscreen-exit_line.png" : "qrc:/image/fullscreen_line.png"
        onClicked: {
            if (!buttons.window)
                return
            if (buttons.maximized) {
                buttons.window.showNormal()
                BasicConfig.panelRadiusRequested(AppTheme.radiusXL)
            } else {
                buttons.window.showMaximized()
                BasicConfig.panelRadiusRequested(0)
            }
        }
    }

    CircleIconButton {
        objectName: "closeButton"
        toolTip: qsTr("关闭")
        iconSource: "qrc:/image/close-circle_line.png"
        hoverColor: AppTheme.accentHover
        onClicked: {
            if (buttons.window)
                buttons.window.close()
        }
    }
}
