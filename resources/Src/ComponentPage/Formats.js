.pragma library

// Texts the catalogue and account pages derive from service values.

function twoDigits(n) {
    return n < 10 ? "0" + n : "" + n
}

// 1-based row number: "01" ... "09", then plain.
function rowNumber(index) {
    return twoDigits(index + 1)
}

// Result count of a search: "12.3万首" above 10000, else "123首".
function songCount(total) {
    const n = Number(total) || 0
    return n > 10000 ? (n / 10000).toFixed(1) + "万首" : n + "首"
}

// Play count of a featured playlist, always in units of 10000.
function playCount(count) {
    const n = Number(count) || 0
    return (n / 10000).toFixed(1) + "万播放"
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
