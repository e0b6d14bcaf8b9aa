import QtQuick
import QtQuick.Controls
import MireloUi

// The chat input of the room page.
Item {
    id: bar

    signal sendRequested(string text)

    function send() {
        const text = field.text.trim()
        if (text === "")
            return
        bar.sendRequested(text)
        field.clear()
    }

    height: 54

    TextField {
        id: field
        objectName: "chatInputField"
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.rightMargin: AppTheme.spacingSmall + 2
        anchors.verticalCenter: parent.verticalCenter
        height: 36
        leftPadding: 14
        rightPadding: 14
        maximumLength: 500
        placeholderText: qsTr("说点什么...")
        placeholderTextColor: AppTheme.textPlaceholder
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textPrimary
        selectByMouse: true
        verticalAlignment: TextInput.AlignVCenter
        onAccepted: bar.send()

        background: Rectangle {
            radius: height / 2
            color: AppTheme.bgInput
            border.width: 1
            border.color: field.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle
        }
    }

    Rectangle {
        id: sendButton
        objectName: "chatSendButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 70
        height: 36
        radius: height / 2
        color: sendArea.containsMouse ? AppTheme.accentFillHover : AppTheme.accentFill

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }

        Text {
            anchors.centerIn: parent
            text: qsTr("发送")
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textOnAccent
        }

        MouseArea {
            id: sendArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.send()
        }
    }
}
