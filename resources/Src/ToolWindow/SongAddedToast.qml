import QtQuick
import MireloUi

// A short confirmation that fades in, stays a second and fades out. A new
// show() while it is up replaces the text and starts over.
Item {
    id: toast

    readonly property string defaultMessage: qsTr("已添加至播放列表")
    property string _message: defaultMessage

    function show(msg) {
        _message = msg ? msg : defaultMessage
        fadeOut.stop()
        holdTimer.stop()
        fadeIn.stop()
        opacity = 0
        visible = true
        fadeIn.start()
    }

    objectName: "songAddedToast"
    width: 200
    height: 50
    visible: false
    opacity: 0

    NumberAnimation {
        id: fadeIn
        target: toast
        property: "opacity"
        to: 1
        duration: 200
        easing.type: Easing.OutCubic
        onFinished: holdTimer.start()
    }

    Timer {
        id: holdTimer
        interval: 1000
        onTriggered: fadeOut.start()
    }

    NumberAnimation {
        id: fadeOut
        target: toast
        property: "opacity"
        to: 0
        duration: 300
        easing.type: Easing.OutCubic
        onFinished: toast.visible = false
    }

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.radiusMedium
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        NoticeBadge {
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            fillColor: AppTheme.successColorDim
            markColor: AppTheme.successColor
            markSource: "qrc:/image/check.png"
            markPixelSize: 14
        }

        Text {
            objectName: "songAddedText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, toast.width - 24 - 10 - 2 * AppTheme.spacingMedium)
            text: toast._message
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: AppTheme.textSecondary
        }
    }
}
