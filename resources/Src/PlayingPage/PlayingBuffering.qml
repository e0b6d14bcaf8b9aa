import QtQuick
import MireloUi

// Shown over the lyrics while the song waits for data.
Rectangle {
    id: overlay

    color: "#8013131a"
    radius: AppTheme.radiusMedium

    Column {
        anchors.centerIn: parent
        spacing: AppTheme.spacingMedium

        Item {
            id: spinner
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 3
                border.color: "#30FFFFFF"
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 10
                height: 3
                radius: height / 2
                color: "#FFFFFF"
            }

            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: overlay.visible
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("正在缓冲...")
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            color: "#CCCCCC"
        }
    }
}
