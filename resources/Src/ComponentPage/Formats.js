.pragma library

// Texts the catalogue and account pages derive from service values.

function twoDigits(n) {
    return n < 10 ? "0" + n : "" + n
}

// 1-based row number: "01" ... "09", then plain.
function rowNumber(index) {
    return twoDigits(index + 1)
}

// Chinese counts large numbers in 万 (ten thousand), English in K, M and B:
// 123000 is "12.3万" or "123K". Below the first unit the number is plain,
// unless alwaysWan asks for 万 in Chinese ("0.5万").
function chineseInterface() {
    return Qt.uiLanguage === "" || Qt.uiLanguage.indexOf("zh") === 0
}

function largeNumber(n, alwaysWan) {
    if (chineseInterface())
        return alwaysWan || n > 10000 ? (n / 10000).toFixed(1) + "万" : String(n)
    const units = [[1e9, "B"], [1e6, "M"], [1e3, "K"]]
    for (let i = 0; i < units.length; ++i) {
        const scaled = n / units[i][0]
        if (scaled >= 1) {
            const shown = scaled >= 100 ? Math.round(scaled) : Math.round(scaled * 10) / 10
            // 999950 is "1M", not "1000K".
            return shown >= 1000 && i > 0 ? "1" + units[i - 1][1] : shown + units[i][1]
        }
    }
    return String(n)
}

// Result count of a search: "12.3万首" above 10000, else "123首".
function songCount(total) {
    const n = Number(total) || 0
    return n > 10000 ? qsTr("%1首").arg(largeNumber(n, false)) : qsTr("%n首", "", n)
}

// Play count of a featured playlist: in units of 10000 in Chinese.
function playCount(count) {
    const n = Number(count) || 0
    return qsTr("%1播放").arg(largeNumber(n, true))
}

// Whole seconds as a clock: "h:mm:ss" from one hour on; below it "mm:ss", or
// "m:ss" without padMinutes. Every duration the pages show is written here.
function clock(seconds, padMinutes) {
    const minutes = Math.floor(seconds / 60)
    if (seconds < 3600)
        return (padMinutes ? twoDigits(minutes) : minutes) + ":" + twoDigits(seconds % 60)
    return Math.floor(seconds / 3600) + ":" + twoDigits(minutes % 60) + ":" + twoDigits(seconds % 60)
}

// Whole seconds as "mm:ss", or "h:mm:ss" from one hour on; "" when the text
// is not a non-negative whole number.
function secondsText(value) {
    const text = String(value).trim()
    if (!/^\d+$/.test(text))
        return ""
    return clock(parseInt(text, 10), true)
}

// Duration column of the search results.
function resultDuration(duration) {
    const text = duration === undefined || duration === null ? "" : String(duration)
    if (text === "")
        return "--:--"
    if (text.indexOf(":") >= 0)
        return text
    const formatted = secondsText(text)
    return formatted !== "" ? formatted : text
}
