import QtQuick
import MireloUi

// Shows the result of an update check and drives download and installation.
// The opener calls showCheckResult() or showCheckFailure(); while closed it
// keeps following the updater's download signals.
DialogFrame {
    id: dialog

    required property AppUpdater updater
    property bool hasUpdate: true
    property string state_: "idle"
    property string errorMsg: ""
    // Why the check the user asked for failed; "" after a check that answered.
    property string checkError: ""

    readonly property bool downloadingState: state_ === "downloading"
    readonly property bool checkFailed: checkError !== ""

    function showCheckResult(update) {
        checkError = ""
        hasUpdate = update
        state_ = "idle"
        open()
    }

    function showCheckFailure(error) {
        checkError = error !== "" ? error : qsTr("无法连接更新服务")
        hasUpdate = false
        state_ = "idle"
        open()
    }

    function primaryText() {
        if (!hasUpdate)
            return qsTr("知道了")
        switch (state_) {
        case "downloading":
            return qsTr("下载中...")
        case "downloaded":
            return qsTr("立即安装")
        case "error":
            return qsTr("重试下载")
        }
        return qsTr("立即更新")
    }

    function primaryClicked() {
        if (!hasUpdate) {
            close()
            return
        }
        if (state_ === "downloading")
            return
        if (state_ === "downloaded") {
            updater.installUpdate()
            return
        }
        state_ = "downloading"
        updater.downloadUpdate()
    }

    function secondaryClicked() {
        if (state_ === "downloading")
            updater.cancelDownload()
        state_ = "idle"
        close()
    }

    width: 380
    height: content.implicitHeight + 60

    Connections {
        target: dialog.updater
        ignoreUnknownSignals: true

        function onDownloadFinished() {
            dialog.state_ = "downloaded"
        }
        function onDownloadFailed(error) {
            dialog.errorMsg = error
            dialog.state_ = "error"
        }
        function onInstallStarted() {
            dialog.close()
        }
    }

    component DialogButton: Rectangle {
        id: button

        property alias text: label.text
        property alias textColor: label.color
        property alias textWeight: label.font.weight
        property color idleColor: AppTheme.iconButtonHover
        property color hoverColor: AppTheme.bgCardHover
        readonly property bool hovered: mouse.containsMouse
        signal clicked

        height: 36
        radius: AppTheme.radiusSmall
        color: hovered ? hoverColor : idleColor

        Behavior on color {
            ColorAnimation {
                duration: AppTheme.animFast
            }
        }

        Text {
            id: label
            anchors.centerIn: parent
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: AppTheme.textSecondary
            textFormat: Text.PlainText

            Behavior on color {
                ColorAnimation {
                    duration: AppTheme.animFast
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: AppTheme.spacingLarge

        Text {
            objectName: "updateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: dialog.checkFailed ? qsTr("检查更新失败") : dialog.hasUpdate ? qsTr("发现新版本") : qsTr("已是最新版本")
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.textPrimary
        }

        Row {
            objectName: "versionRow"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.spacingSmall
            // Only a change of version is worth an arrow.
            visible: dialog.hasUpdate && dialog.updater !== null
                     && dialog.updater.latestVersion !== dialog.updater.currentVersion

            Text {
                text: dialog.updater ? dialog.updater.currentVersion : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: AppTheme.textMuted
            }
            Text {
                text: "→"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.bold: true
                color: AppTheme.accentText
            }
            Text {
                objectName: "latestVersion"
                text: dialog.updater ? dialog.updater.latestVersion : ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.bold: true
                color: AppTheme.successColor
            }
        }

        Column {
            objectName: "currentVersionColumn"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.spacingTiny
            visible: !dialog.hasUpdate && !dialog.checkFailed

            Text {
                objectName: "currentVersion"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "v" + (dialog.updater ? dialog.updater.currentVersion : "")
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: AppTheme.successColor
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: notesBox.visible
                text: qsTr("当前版本更新内容")
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.textMuted
            }
        }

        Rectangle {
            id: notesBox
            objectName: "releaseNotesBox"
            width: parent.width
            height: Math.min(notes.implicitHeight + 2 * AppTheme.spacingSmall, 120)
            visible: !dialog.checkFailed && notes.text.trim() !== ""
            radius: AppTheme.radiusSmall
            color: AppTheme.iconButtonHover
            clip: true

            Flickable {
                anchors.fill: parent
                anchors.margins: AppTheme.spacingSmall
                contentWidth: width
                contentHeight: notes.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: notes
                    objectName: "releaseNotes"
                    width: parent.width
                    text: dialog.updater ? dialog.updater.releaseNotes : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    lineHeight: 1.4
                    color: AppTheme.textSecondary
                }
            }
        }

        Column {
            objectName: "progressColumn"
            width: parent.width
            spacing: AppTheme.spacingSmall
            visible: dialog.downloadingState

            Rectangle {
                id: track
                width: parent.width
                height: 6
                radius: height / 2
                color: AppTheme.progressTrack

                Rectangle {
                    objectName: "progressFill"
                    height: parent.height
                    radius: parent.radius
                    color: AppTheme.accent
                    width: track.width * Math.max(0, Math.min(1, dialog.updater ? dialog.updater.downloadProgress : 0))

                    Behavior on width {
                        NumberAnimation {
                            duration: 200
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }

            Text {
                objectName: "progressText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Math.round((dialog.updater ? dialog.updater.downloadProgress : 0) * 100) + "%"
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: AppTheme.textMuted
            }
        }

        Text {
            objectName: "errorText"
            width: parent.width
            visible: dialog.checkFailed || dialog.state_ === "error"
            text: dialog.checkFailed ? dialog.checkError : dialog.errorMsg
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.errorColor
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.spacingMedium

            DialogButton {
                objectName: "secondaryButton"
                width: 100
                visible: dialog.hasUpdate
                text: dialog.downloadingState ? qsTr("取消") : qsTr("稍后再说")
                onClicked: dialog.secondaryClicked()
            }

            DialogButton {
                objectName: "primaryButton"
                width: 130
                text: dialog.primaryText()
                textColor: dialog.hasUpdate ? AppTheme.textOnAccent : AppTheme.textSecondary
                textWeight: Font.Medium
                idleColor: !dialog.hasUpdate ? AppTheme.iconButtonHover : dialog.downloadingState ? AppTheme.textMuted : AppTheme.accentFill
                hoverColor: !dialog.hasUpdate ? AppTheme.bgCardHover : dialog.downloadingState ? AppTheme.textMuted : AppTheme.accentFillHover
                onClicked: dialog.primaryClicked()
            }
        }
    }
}
