import QtQuick
import QtQuick.Controls
import MireloUi

// The search box of the top bar: live suggestions while typing, the search
// history and the hot-search list in a drop-down, and the three ways of
// starting a search (Enter, a suggestion or history tag, a hot keyword).
Item {
    id: searchBox

    readonly property GetHostSearch hotSearch: Controllers.hostSearch

    // Suggestions of the typed text (role hintInfo), at most maxSuggestions.
    property alias suggestModel: suggestModel
    // Search history (role songName), oldest first, without duplicates.
    property alias searchsingmodel: historyModel
    // Widest suggestion at the popup's text size; 0 without suggestions.
    property int suggestMaxWidth: 0
    property alias text: field.text
    readonly property alias popup: seachPop

    readonly property int suggestDelayMs: 300
    readonly property int maxSuggestions: 10
    readonly property string suggestPath: "/search/suggest?keywords="
    readonly property string hotSearchPath: "/search/hot"

    function openPopup() {
        if (seachPop.opened)
            return
        // Fetched at start; a list left empty by a failure is asked for again.
        if (hotSearch && hotSearch.items.length === 0)
            hotSearch.fetchhostserachData(Controllers.serviceBaseUrl + hotSearchPath)
        seachPop.open()
    }

    function clearSuggestions() {
        suggestModel.clear()
        suggestMaxWidth = 0
    }

    function addToHistory(text) {
        for (let i = 0; i < historyModel.count; ++i) {
            if (historyModel.get(i).songName === text)
                return
        }
        historyModel.append({ "songName": text })
    }

    function clearHistory() {
        historyModel.clear()
    }

    function showResults(keyword) {
        BasicConfig.searchKeyword = keyword
        BasicConfig.pushsearchsongPage(BasicConfig.searchResultPageUrl)
    }

    // Enter: the text as typed, even blank or empty.
    function submit() {
        const keyword = field.text
        showResults(keyword)
        BasicConfig.indexchange(-1)
        seachPop.close()
        clearSuggestions()
        addToHistory(keyword)
    }

    function chooseSuggestion(text) {
        field.text = text
        showResults(text)
        seachPop.close()
        clearSuggestions()
        addToHistory(text)
    }

    function chooseHistory(text) {
        field.text = text
        showResults(text)
        seachPop.close()
    }

    function chooseHot(keyword) {
        field.text = keyword
        showResults(keyword)
        addToHistory(keyword)
        seachPop.close()
    }

    function requestSuggestions() {
        const trimmed = field.text.trim()
        if (trimmed === "") {
            clearSuggestions()
            return
        }
        suggester.fetchData(Controllers.serviceBaseUrl + suggestPath + encodeURIComponent(trimmed))
    }

    function applySuggestions(body) {
        let reply
        try {
            reply = JSON.parse(body.toString())
        } catch (error) {
            console.warn("解析搜索建议失败:", error)
            return
        }
        if (!reply || reply.status !== 1 || !Array.isArray(reply.data) || reply.data.length === 0)
            return
        suggestModel.clear()
        const records = reply.data[0] ? reply.data[0].RecordDatas : undefined
        if (!Array.isArray(records)) {
            suggestMaxWidth = 0
            console.warn("解析搜索建议失败:", "RecordDatas missing")
            return
        }
        const count = Math.min(records.length, maxSuggestions)
        for (let i = 0; i < count; ++i) {
            const hint = records[i] ? records[i].HintInfo : ""
            suggestModel.append({ "hintInfo": hint === undefined || hint === null ? "" : String(hint) })
        }
        updateSuggestWidth()
    }

    function updateSuggestWidth() {
        let widest = 0
        for (let i = 0; i < suggestModel.count; ++i) {
            suggestMetrics.text = suggestModel.get(i).hintInfo
            widest = Math.max(widest, Math.ceil(suggestMetrics.advanceWidth))
        }
        suggestMaxWidth = widest
    }

    objectName: "search"
    implicitWidth: 260
    implicitHeight: 36
    width: implicitWidth
    height: implicitHeight

    ListModel {
        id: suggestModel
    }

    ListModel {
        id: historyModel
    }

    TextMetrics {
        id: suggestMetrics
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
    }

    Timer {
        id: suggestTimer
        objectName: "suggestTimer"
        interval: searchBox.suggestDelayMs
        repeat: false
        onTriggered: searchBox.requestSuggestions()
    }

    HttpGetRequester {
        id: suggester
        onDataReceived: function (data) {
            searchBox.applySuggestions(data)
        }
        onRequestFailed: function (error) {
            console.warn("搜索建议请求失败:", error)
        }
    }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: height / 2
        color: AppTheme.bgInput
        border.width: 1
        border.color: field.activeFocus ? AppTheme.borderFocus : AppTheme.borderDefault

        Item {
            id: iconArea
            objectName: "searchIconArea"
            readonly property string toolTip: qsTr("搜索")
            Accessible.role: Accessible.Button
            Accessible.name: toolTip
            ToolTip.visible: searchIconMouse.containsMouse
            ToolTip.delay: AppTheme.toolTipDelay
            ToolTip.text: toolTip + "  Ctrl+F"
            width: 36
            height: parent.height

            TintedIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                source: "qrc:/image/search_line.png"
                color: AppTheme.iconSearch
            }

            MouseArea {
                id: searchIconMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onPressed: {
                    field.forceActiveFocus()
                    searchBox.openPopup()
                }
            }
        }

        TextField {
            id: field
            objectName: "searchField"
            anchors.left: iconArea.right
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 0
            rightPadding: 0
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: AppTheme.textPrimary
            placeholderText: qsTr("搜索歌曲、歌手")
            placeholderTextColor: AppTheme.textPlaceholder
            selectByMouse: true
            background: Item {}

            onTextChanged: suggestTimer.restart()
            onPressed: searchBox.openPopup()
            onAccepted: searchBox.submit()
            Keys.onEscapePressed: seachPop.close()
        }
    }

    Connections {
        target: BasicConfig
        function onSearchFocusRequested() {
            field.forceActiveFocus()
            field.selectAll()
            searchBox.openPopup()
        }
    }

    SearchPopup {
        id: seachPop
        box: searchBox
        y: searchBox.height + 10
    }
}
