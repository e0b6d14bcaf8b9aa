import QtQuick
import MireloUi

// Starts an update check by hand; shows the running version.
Rectangle {
    id: button

    property string version

    signal clicked

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("检查更新，当前版本 %1").arg(version)
    Accessible.onPressAction: button.clicked()

    height: 40
    radius: AppTheme.radiusMedium
    color: mouseArea.containsMouse ? AppTheme.bgNavHover : AppTheme.bgSidebar

    Behavior on color {
        ColorAnimation {
            duration: AppTheme.animFast
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: AppTheme.spacingSmall

        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            source: "qrc:/image/shuaxin.png"
            color: AppTheme.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("检查更新")
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.version !== ""
            text: "v" + button.version
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: AppTheme.textMuted
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
