import QtQuick
import QtQuick.Dialogs
import MireloUi

// The settings page: service addresses, theme, what closing and starting
// do, notifications, and the song cache with its size limit, clearing and
// moving.
Item {
    id: page

    readonly property AppSettings settings: Controllers.appSettings
    readonly property CacheManager cache: Controllers.cacheManager
    readonly property real windowWidth: BasicConfig.mainWindow ? BasicConfig.mainWindow.width : width
    // The longest label sets the column, so that longer translations fit.
    readonly property int labelWidth: Math.max(150, Math.ceil(Math.max(
        serviceBaseRow.labelImplicitWidth, roomServerRow.labelImplicitWidth,
        roomCaFileRow.labelImplicitWidth, themeOptions.labelImplicitWidth,
        languageOptions.labelImplicitWidth, closeOptions.labelImplicitWidth,
        startMinimizedRow.labelImplicitWidth, desktopLyricsRow.labelImplicitWidth,
        notificationsRow.labelImplicitWidth, cacheLimitOptions.labelImplicitWidth,
        cacheFolderLabel.implicitWidth, cacheUsageLabel.implicitWidth)) + AppTheme.spacingMedium)
    // The outcome of the last cache action, for the line under the buttons.
    property string cacheMessage: ""
    property bool cacheMessageIsError: false
    readonly property alias clearDialog: clearDialog
    readonly property alias flickable: flickable

    function limitOptions() {
        if (!cache)
            return []
        return cache.limitChoices.map(bytes => ({
                                                    "text": bytes > 0 ? cache.sizeText(bytes) : qsTr("不限制"),
                                                    "value": bytes
                                                }))
    }

    function clearCache() {
        const removed = cache.clear()
        cacheMessageIsError = false
        cacheMessage = qsTr("已清除 %n 个缓存文件", "", removed)
    }

    objectName: "SettingsPage"

    onVisibleChanged: {
        if (visible && cache)
            cache.refresh()
    }
    Component.onCompleted: {
        if (cache)
            cache.refresh()
    }

    Connections {
        target: page.cache
        ignoreUnknownSignals: true
        function onMoveFinished(ok, message) {
            page.cacheMessageIsError = !ok
            page.cacheMessage = message
        }
    }

    Flickable {
        id: flickable
        objectName: "settingsFlickable"
        anchors.fill: parent
        contentHeight: content.height + 2 * AppTheme.spacingXL
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ThinScrollBar.vertical: ThinScrollBar {}

        Column {
            id: content
            x: 0.025 * page.windowWidth
            y: AppTheme.spacingLarge
            width: flickable.width - 2 * x
            spacing: AppTheme.spacingMedium

            Text {
                text: qsTr("设置")
                font.family: AppTheme.fontFamily
                font.pixelSize: 22
                font.bold: true
                color: AppTheme.textPrimary
            }

            SettingsSection {
                title: qsTr("服务")
            }

            SettingsAddressRow {
                id: serviceBaseRow
                objectName: "serviceBaseRow"
                width: content.width
                labelWidth: page.labelWidth
                label: qsTr("音乐服务地址")
                field: 0
                value: page.settings ? page.settings.serviceBase : ""
                placeholder: "http://127.0.0.1:3000/api"
                savedNote: qsTr("已保存，之后的请求使用新地址")
            }

            SettingsAddressRow {
                id: roomServerRow
                objectName: "roomServerRow"
                width: content.width
                labelWidth: page.labelWidth
                label: qsTr("一起听服务器")
                field: 1
                value: page.settings ? page.settings.roomServer : ""
                placeholder: qsTr("ws://127.0.0.1:3001，多个地址用逗号分隔")
                savedNote: qsTr("已保存，下次进入房间时生效")
            }

            SettingsAddressRow {
                id: roomCaFileRow
                objectName: "roomCaFileRow"
                width: content.width
                labelWidth: page.labelWidth
                label: qsTr("额外信任的证书")
                field: 2
                value: page.settings ? page.settings.roomCaFile : ""
                placeholder: qsTr("PEM 证书文件路径，可留空")
                savedNote: qsTr("已保存，下次连接时生效")
            }

            SettingsSection {
                title: qsTr("外观")
            }

            SettingsOptionRow {
                id: themeOptions
                objectName: "themeOptions"
                labelWidth: page.labelWidth
                label: qsTr("主题")
                options: [{
                        "text": qsTr("深色"),
                        "value": true
                    }, {
                        "text": qsTr("浅色"),
                        "value": false
                    }]
                current: AppTheme.isDark
                onChosen: value => {
                              if (value !== AppTheme.isDark)
                                  AppTheme.toggleTheme()
                          }
            }

            // The names of the languages stay in their own language.
            SettingsOptionRow {
                id: languageOptions
                objectName: "languageOptions"
                labelWidth: page.labelWidth
                label: qsTr("语言")
                note: page.settings && page.settings.languageOverridden
                      ? qsTr("当前由环境变量 MIRELO_LANGUAGE 指定") : qsTr("重新启动后生效")
                options: [{
                        "text": qsTr("跟随系统"),
                        "value": ""
                    }, {
                        "text": "中文",
                        "value": "zh"
                    }, {
                        "text": "English",
                        "value": "en"
                    }]
                current: page.settings ? page.settings.language : ""
                onChosen: value => page.settings.language = value
            }

            SettingsSection {
                title: qsTr("行为")
            }

            SettingsOptionRow {
                id: closeOptions
                objectName: "closeOptions"
                labelWidth: page.labelWidth
                label: qsTr("关闭主面板时")
                options: [{
                        "text": qsTr("最小化到托盘"),
                        "value": true
                    }, {
                        "text": qsTr("退出程序"),
                        "value": false
                    }]
                current: page.settings ? page.settings.closeToTray : true
                onChosen: value => page.settings.closeToTray = value
            }

            SettingsSwitchRow {
                id: startMinimizedRow
                objectName: "startMinimizedRow"
                labelWidth: page.labelWidth
                label: qsTr("启动时最小化到托盘")
                note: qsTr("下次启动时生效")
                checked: page.settings ? page.settings.startMinimized : false
                onToggled: on => page.settings.startMinimized = on
            }

            SettingsSwitchRow {
                id: desktopLyricsRow
                objectName: "desktopLyricsRow"
                labelWidth: page.labelWidth
                label: qsTr("启动时显示桌面歌词")
                note: qsTr("下次启动时生效")
                checked: page.settings ? page.settings.desktopLyricsAtStart : true
                onToggled: on => page.settings.desktopLyricsAtStart = on
            }

            SettingsSwitchRow {
                id: notificationsRow
                objectName: "notificationsRow"
                labelWidth: page.labelWidth
                label: qsTr("切歌时桌面通知")
                note: qsTr("显示封面、歌名和歌手")
                checked: page.settings ? page.settings.songNotifications : false
                onToggled: on => page.settings.songNotifications = on
            }

            SettingsSection {
                title: qsTr("缓存")
            }

            Row {
                spacing: AppTheme.spacingSmall

                Text {
                    id: cacheFolderLabel
                    width: page.labelWidth
                    height: 32
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("缓存位置")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: AppTheme.textPrimary
                }

                Text {
                    objectName: "cacheFolderText"
                    width: content.width - page.labelWidth - moveButton.width - 2 * AppTheme.spacingSmall
                    height: 32
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideMiddle
                    text: page.cache ? page.cache.folder : ""
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.textSecondary
                    textFormat: Text.PlainText
                }

                SettingsButton {
                    id: moveButton
                    objectName: "moveCacheButton"
                    text: page.cache && page.cache.moving ? qsTr("正在移动…") : qsTr("更改位置")
                    enabled: page.cache !== null && !page.cache.moving
                    onClicked: folderDialog.open()
                }
            }

            Row {
                spacing: AppTheme.spacingSmall

                Text {
                    id: cacheUsageLabel
                    width: page.labelWidth
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("已用空间")
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: AppTheme.textPrimary
                }

                Text {
                    objectName: "cacheUsageText"
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    text: page.cache ? qsTr("歌曲 %1　·　歌词 %2　·　封面 %3")
                                       .arg(page.cache.sizeText(page.cache.songBytes))
                                       .arg(page.cache.sizeText(page.cache.lyricBytes))
                                       .arg(page.cache.sizeText(page.cache.coverBytes)) : ""
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    color: AppTheme.textSecondary
                }
            }

            SettingsOptionRow {
                id: cacheLimitOptions
                objectName: "cacheLimitOptions"
                labelWidth: page.labelWidth
                label: qsTr("缓存上限")
                options: page.limitOptions()
                current: page.cache ? page.cache.limit : 0
                onChosen: value => page.cache.limit = value
            }

            Row {
                spacing: AppTheme.spacingSmall

                Item {
                    width: page.labelWidth
                    height: 1
                }

                SettingsButton {
                    objectName: "clearCacheButton"
                    text: qsTr("清除缓存")
                    enabled: page.cache !== null && !page.cache.moving
                    onClicked: clearDialog.open()
                }
            }

            Text {
                objectName: "cacheMessageText"
                x: page.labelWidth + AppTheme.spacingSmall
                width: content.width - x
                visible: text !== ""
                text: page.cacheMessage
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: page.cacheMessageIsError ? AppTheme.errorColor : AppTheme.successColor
                textFormat: Text.PlainText
            }
        }
    }

    ClearCacheDialog {
        id: clearDialog
        objectName: "clearCacheDialog"
        onConfirmed: page.clearCache()
    }

    FolderDialog {
        id: folderDialog
        title: qsTr("选择新的缓存位置")
        onAccepted: page.cache.moveTo("" + selectedFolder)
    }
}
