import QtQuick
import Qt5Compat.GraphicalEffects
import "../BasicConfig"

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
            source: "qrc:/image/qovicon.png"
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
            visible: false
        }

        Rectangle {
            id: iconMask
            anchors.fill: qovicon
            radius: AppTheme.radiusSmall
            visible: false
        }

        OpacityMask {
            anchors.fill: qovicon
            source: qovicon
            maskSource: iconMask
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "Mirelo音乐"
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
        font.bold: true
        color: AppTheme.textPrimary
    }
}
