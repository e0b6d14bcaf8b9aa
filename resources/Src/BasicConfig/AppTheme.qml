pragma Singleton
import QtQuick
import MireloUi

QtObject {
    id: theme

    // Follows the saved settings until the user toggles the theme.
    property bool isDark: Controllers.lyricsConfig ? Controllers.lyricsConfig.isDark : true

    readonly property string fontFamily: "黑体"

    signal themeChanged

    function toggleTheme() {
        isDark = !isDark
        const settings = Controllers.lyricsConfig
        if (settings) {
            settings.isDark = isDark
            settings.saveConfig()
        }
        themeChanged()
    }

    readonly property color bgSidebar: isDark ? "#1a1a21" : "#F5F5F7"
    readonly property color bgContent: isDark ? "#13131a" : "#FFFFFF"
    readonly property color bgBottomBar: isDark ? "#2d2d37" : "#FAFAFA"
    readonly property color bgBottomBarInner: isDark ? "#1a1a24" : "#F0F0F2"
    readonly property color bgCard: isDark ? "#27272e" : "#F8F8FA"
    readonly property color bgCardHover: isDark ? "#212127" : "#EEEEF2"
    readonly property color bgNavHover: isDark ? "#2A2A35" : "#E8E8EC"
    readonly property color bgInput: isDark ? "#2A2A35" : "#F0F0F3"
    readonly property color bgOverlay: isDark ? "#1E1E2A" : "#FFFFFF"
    readonly property color bgSearchPopup: isDark ? "#2d2d37" : "#F0F0F5"
    readonly property color bgHistoryTag: isDark ? "#2d2d37" : "#EBEBF0"
    readonly property color bgHistoryTagHover: isDark ? "#393943" : "#DCDCDF"
    readonly property color bgSuggestionHover: isDark ? "#393943" : "#E0E0E5"
    readonly property color bgExpandBtn: isDark ? "#2A2A35" : "#EEEEF2"
    readonly property color bgExpandBtnHover: isDark ? "#3A3A45" : "#E0E0E8"
    readonly property color bgRoomCard: isDark ? "#393943" : "#F5F5F7"
    readonly property color bgLoadingOverlay: isDark ? "#13131a" : "#FFFFFF"
    readonly property color bgTooltip: isDark ? "#1E1E2A" : "#2C2C2E"
    readonly property color accent: isDark ? "#FF6B6B" : "#FF8A80"
    readonly property color accentHover: isDark ? "#FF5252" : "#FF6B6B"
    readonly property color accentDim: isDark ? "#30FF6B6B" : "#15FF8A80"
    readonly property color accentGlow: isDark ? "#40FF6B6B" : "#40FF8A80"
    // Fills that carry text or an icon in textOnAccent: dark enough for it to
    // be read (4.5:1) in both themes.
    readonly property color accentFill: "#D63C3C"
    readonly property color accentFillHover: "#C23232"
    readonly property color accentPlaying: isDark ? "#FF6060" : "#C02A2A"
    // Text and icons drawn in the accent on the page: legible in both themes.
    readonly property color accentText: isDark ? accent : accentPlaying
    readonly property color textPrimary: isDark ? "#FFFFFF" : "#1A1A2E"
    readonly property color textSecondary: isDark ? "#CCCCCC" : "#5C5C70"
    readonly property color textMuted: isDark ? "#9A9AAB" : "#62627A"
    readonly property color textDim: isDark ? "#9494A4" : "#666678"
    readonly property color textPlaceholder: isDark ? "#9494A4" : "#666678"
    readonly property color textHotIndex: "#eb4d44"
    readonly property color textNormalIndex: isDark ? "#818187" : "#888899"
    readonly property color textSearchKeyword: isDark ? "#7f7f85" : "#888899"
    readonly property color borderDefault: isDark ? "#3A3A45" : "#D8D8E0"
    readonly property color borderSubtle: isDark ? "#2A2A35" : "#E8E8EC"
    readonly property color borderFocus: "#FF6B6B"
    readonly property color iconDefault: isDark ? "#FFFFFF" : "#444455"
    readonly property color iconHover: isDark ? "#FFFFFF" : "#1A1A2E"
    readonly property color iconNav: isDark ? "#AAAAAA" : "#62627A"
    readonly property color iconActive: "#FFFFFF"
    readonly property color iconSearch: isDark ? "#888888" : "#6E6E80"
    readonly property color iconButtonHover: isDark ? "#30FFFFFF" : "#10000000"
    readonly property color scrollbarColor: isDark ? "#42424b" : "#D0D0D5"
    readonly property color dialogBorder: isDark ? "#30FFFFFF" : "#D8D8E0"
    readonly property color dialogOverlay: isDark ? "#80000000" : "#40000000"
    readonly property color dialogAccentBorder: isDark ? "#15FF6B6B" : "#10FF8A80"
    readonly property color progressTrack: isDark ? "#2A2A35" : "#E0E0E5"
    readonly property color progressFill: isDark ? "#FF6B6B" : "#FF8A80"
    readonly property color progressDot: isDark ? "#FFFFFF" : "#FF8A80"
    readonly property color successColor: "#00C853"
    readonly property color errorColor: "#FF4D4F"
    readonly property color infoColor: "#4FC3F7"
    readonly property color successColorDim: "#2500C853"
    readonly property color errorColorDim: "#30FF4D4F"
    readonly property color textOnAccent: "#FFFFFF"
    readonly property color roomOuterStart: isDark ? "#21283d" : "#D8D8E8"
    readonly property color roomOuterEnd: isDark ? "#382635" : "#E8D8E0"
    readonly property color roomInnerStart: isDark ? "#1a1d29" : "#EDEDF2"
    readonly property color roomInnerEnd: isDark ? "#241c26" : "#F2ECF0"
    // Listen-together pages: the reconnect warning, the leave button and the
    // light theme's card gradients.
    readonly property color warningColor: "#FFA500"
    readonly property color warningColorDim: "#30FFA500"
    readonly property color dangerHover: "#E04040"
    readonly property color dangerDim: "#40FF4D4F"
    readonly property color roomInviteCircle: isDark ? accentDim : "#10FF8A80"
    readonly property color joinCardTop: "#FFF5F5"
    readonly property color joinCardBottom: "#F8F8FA"
    readonly property color roomCardStart: "#FFFAFA"
    readonly property color roomCardEnd: "#F8F8FC"

    readonly property int spacingTiny: 4
    readonly property int spacingSmall: 8
    readonly property int spacingMedium: 12
    readonly property int spacingLarge: 16
    readonly property int spacingXL: 20
    readonly property int radiusTiny: 4
    readonly property int radiusSmall: 8
    readonly property int radiusMedium: 12
    readonly property int radiusLarge: 16
    readonly property int radiusXL: 20
    readonly property int animFast: 150
    readonly property int animNormal: 250
    readonly property int animSlow: 400
    readonly property int animThemeTransition: 300
    readonly property int focusRingWidth: 2
    readonly property int toolTipDelay: 500
}
