import QtQuick
import MireloUi

// What a list page shows while it has nothing to list: an icon in a soft
// circle, a sentence, a hint and, when given, the action that fills it.
Column {
    id: empty

    property url iconSource: "qrc:/image/yinle.png"
    property string title
    property string hint
    property string actionText
    property string actionName
    // The title in the size of a page's invitation rather than a remark.
    property bool prominent: false

    signal actionClicked

    spacing: AppTheme.spacingMedium

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: empty.prominent ? 80 : 64
        height: width
        radius: width / 2
        color: AppTheme.roomInviteCircle

        TintedIcon {
            anchors.centerIn: parent
            width: Math.round(parent.width * 0.45)
            height: width
            source: empty.iconSource
            color: AppTheme.accentText
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: empty.title
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: empty.prominent ? 20 : 15
        font.bold: empty.prominent
        color: AppTheme.textPrimary
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.hint !== ""
        text: empty.hint
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
    }

    PillButton {
        objectName: empty.actionName
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.actionText !== ""
        width: Math.max(120, implicitLabelWidth + 2 * AppTheme.spacingXL)
        height: 36
        text: empty.actionText
        fontSize: 14
        onClicked: empty.actionClicked()
    }
}
