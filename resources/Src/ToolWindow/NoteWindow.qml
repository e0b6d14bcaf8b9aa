import QtQuick
import QtQuick.Controls
import MireloUi

// Modal notice with a waiting, error or success state. Error and success
// notices close themselves after autoCloseMs; a waiting notice stays until
// closed by its owner.
DialogFrame {
    id: notice

    readonly property string modeLoading: "loading"
    readonly property string modeError: "error"
    readonly property string modeSuccess: "success"

    property string mode: modeLoading
    property string message: qsTr("加载中...")
    readonly property int defaultAutoCloseMs: 3000
    // The time of the notice shown: its own, or the default.
    property int autoCloseMs: defaultAutoCloseMs

    readonly property bool closesItself: mode === modeError || mode === modeSuccess

    function showLoading(msg) {
        mode = modeLoading
        message = msg ? msg : qsTr("加载中...")
        autoCloseTimer.stop()
        open()
    }

    function showError(msg, timeoutMs) {
        mode = modeError
        message = msg ? msg : qsTr("加载失败")
        _openSelfClosing(timeoutMs)
    }

    function showSuccess(msg, timeoutMs) {
        mode = modeSuccess
        message = msg ? msg : qsTr("操作成功")
        _openSelfClosing(timeoutMs)
    }

    function _openSelfClosing(timeoutMs) {
        autoCloseMs = timeoutMs > 0 ? timeoutMs : defaultAutoCloseMs
        open()
        autoCloseTimer.restart()
    }

    objectName: "noticeWindow"
    accentOutline: true
    width: 280
    // As tall as what it shows: a long message or the error's button never
    // reaches past the border.
    height: noticeContent.implicitHeight + 2 * AppTheme.spacingXL
    closePolicy: mode === modeLoading ? Popup.NoAutoClose : Popup.CloseOnPressOutside

    onClosed: autoCloseTimer.stop()

    Timer {
        id: autoCloseTimer
        interval: notice.autoCloseMs
        onTriggered: {
            if (notice.visible && notice.closesItself)
                notice.close()
        }
    }

    Item {
        anchors.fill: parent

        Column {
            id: noticeContent
            anchors.centerIn: parent
            spacing: AppTheme.spacingMedium

            Item {
                width: notice.width
                height: 44

                NoticeSpinner {
                    anchors.centerIn: parent
                    visible: notice.mode === notice.modeLoading
                    running: visible && notice.visible
                }

                NoticeBadge {
                    anchors.centerIn: parent
                    visible: notice.mode === notice.modeError
                    size: 36
                    fillColor: AppTheme.errorColorDim
                    markColor: AppTheme.errorColor
                    markSource: "qrc:/image/close_line.png"
                    markPixelSize: 16
                }

                NoticeBadge {
                    id: successBadge
                    anchors.centerIn: parent
                    visible: notice.mode === notice.modeSuccess
                    size: 36
                    fillColor: AppTheme.successColorDim
                    markColor: AppTheme.successColor
                    markSource: "qrc:/image/check.png"
                    markPixelSize: 18

                    NumberAnimation on scale {
                        running: successBadge.visible && notice.visible
                        from: 0
                        to: 1
                        duration: 300
                        easing.type: Easing.OutBack
                    }
                }
            }

            Text {
                objectName: "noticeMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 240
                text: notice.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                color: AppTheme.textSecondary
            }

            Rectangle {
                objectName: "noticeConfirmButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: notice.mode === notice.modeError
                width: 90
                height: 32
                radius: AppTheme.radiusSmall
                color: confirmArea.containsMouse ? AppTheme.accentFillHover : AppTheme.accentFill

                Behavior on color {
                    ColorAnimation {
                        duration: AppTheme.animFast
                    }
                }

                Text {
                    anchors.centerIn: parent
                    text: qsTr("确定")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: AppTheme.textOnAccent
                }

                MouseArea {
                    id: confirmArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: notice.close()
                }
            }

            NoticeProgressTrack {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: notice.mode === notice.modeLoading
                running: visible && notice.visible
            }
        }
    }
}
