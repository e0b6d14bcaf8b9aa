import QtQuick
import MireloUi

// The banner at the top of the home page with the play-all button.
Rectangle {
    id: banner

    property bool showPlayButton: true
    readonly property color gradientStart: "#1a1a2e"
    readonly property color gradientMiddle: "#16213e"
    readonly property color gradientEnd: "#0f3460"
    readonly property color captionColor: "#aaaacc"
    readonly property color headlineColor: "#ffffff"

    signal playAll

    objectName: "homeBanner"
    height: 180
    radius: AppTheme.radiusLarge
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: banner.gradientStart }
        GradientStop { position: 0.5; color: banner.gradientMiddle }
        GradientStop { position: 1.0; color: banner.gradientEnd }
    }

    Column {
        x: 30
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            text: qsTr("每日推荐")
            font.family: AppTheme.fontFamily
            font.pixelSize: 11
            font.bold: true
            color: banner.captionColor
        }

        Text {
            text: qsTr("发现你的专属旋律")
            font.family: AppTheme.fontFamily
            font.pixelSize: 26
            font.bold: true
            color: banner.headlineColor
        }

        Text {
            width: 300
            wrapMode: Text.Wrap
            text: qsTr("精选音乐，为你的每一个时刻匹配最完美的声音")
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: banner.captionColor
        }

        PlayAllButton {
            objectName: "bannerPlayButton"
            visible: banner.showPlayButton
            text: qsTr("立即播放")
            onClicked: banner.playAll()
        }
    }
}
