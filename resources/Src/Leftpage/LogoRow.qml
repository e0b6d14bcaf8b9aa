import QtQuick
import MireloUi
import "../ToolWindow/Shaped.js" as Shaped

// The program's icon with rounded corners next to its name.
Row {
    spacing: AppTheme.spacingSmall
    height: 50

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44

        Image {
            id: qovicon
            anchors.centerIn: parent
            width: 36
            height: 36
            source: Shaped.round("qrc:/image/qovicon.png", AppTheme.radiusSmall, width)
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            smooth: true
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Mirelo音乐")
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
        color: AppTheme.textPrimary
    }
}
