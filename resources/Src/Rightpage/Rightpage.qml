import QtQuick
import MireloUi

// The right pane: the top bar over a stack of pages. Every page ever shown
// keeps its Loader for the whole run and is only hidden, so it comes back as
// it was left.
Item {
    id: rightpage

    // Page history; the last element is shown; empty or "" means home.
    property var navStack: []
    // Page URL -> Loader, one per page ever shown.
    property var pageLoaders: ({})
    // The page shown over the home page; "" means home.
    property string currentOverlayUrl: ""

    readonly property bool canGoBack: navStack.length > 0 || BasicConfig.pageHoldsBack

    function _hideCurrent() {
        if (currentOverlayUrl === "")
            return
        const loader = pageLoaders[currentOverlayUrl]
        if (loader) {
            loader.pageActive = false
            loader.opacity = 0
        }
    }

    function showOverlay(url) {
        _hideCurrent()
        let loader = pageLoaders[url]
        if (!loader) {
            loader = pageLoaderComponent.createObject(pageArea, { "source": url })
            pageLoaders[url] = loader
        }
        loader.pageActive = true
        if (loader.status === Loader.Ready)
            loader.opacity = 1
        currentOverlayUrl = url
    }

    function hideOverlay() {
        _hideCurrent()
        currentOverlayUrl = ""
    }

    function _show(url) {
        if (url === "")
            hideOverlay()
        else
            showOverlay(url)
    }

    function _top() {
        return navStack.length > 0 ? navStack[navStack.length - 1] : ""
    }

    function navigateTo(url) {
        const current = _top()
        if (url === current)
            return
        navStack = navStack.concat([url])
        BasicConfig.previousPageUrl = current !== "" ? current : BasicConfig.homePageUrl
        _show(url)
    }

    function goBack() {
        if (navStack.length === 0)
            return
        navStack = navStack.slice(0, navStack.length - 1)
        const target = _top()
        BasicConfig.previousPageUrl = target !== "" ? target : BasicConfig.homePageUrl
        _show(target)
    }

    function pageName(url) {
        const file = url.substring(url.lastIndexOf("/") + 1)
        const dot = file.indexOf(".")
        return dot < 0 ? file : file.substring(0, dot)
    }

    objectName: "rightpage"

    Connections {
        target: BasicConfig
        function onPushPage(pageUrl) {
            rightpage.navigateTo(rightpage.pageName(pageUrl) === "HomePage" ? "" : pageUrl)
        }
        function onBackRequested() {
            rightpage.goBack()
        }
        function onPushsearchsongPage(pageUrl) {
            rightpage.navigateTo(pageUrl)
            BasicConfig.searchKeywordchange()
        }
    }

    RightTopPage {
        id: topBar
        objectName: "topBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 2
        canGoBack: rightpage.canGoBack
        onBackClicked: BasicConfig.goBack()
    }

    Item {
        id: pageArea
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Loader {
            id: homeLoader
            objectName: "homePageLoader"
            anchors.fill: parent
            source: BasicConfig.homePageUrl
            visible: rightpage.currentOverlayUrl === ""
        }
    }

    Component {
        id: pageLoaderComponent

        Loader {
            id: pageLoader

            // True while this page is the one shown.
            property bool pageActive: false

            objectName: "pageLoader"
            anchors.fill: parent
            z: 1
            opacity: 0
            // Hidden once faded out, also when hidden before its fade-in began.
            visible: pageActive || opacity > 0
            // While it fades out, clicks go to the page shown under it.
            enabled: pageActive
            onLoaded: {
                if (pageActive)
                    opacity = 1
            }

            Behavior on opacity {
                NumberAnimation {
                    duration: AppTheme.animFast
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
}
