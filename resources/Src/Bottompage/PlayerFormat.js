.pragma library
.import "../ComponentPage/Formats.js" as Formats

// Fraction of a lyric line already sung: finished words count fully, the
// current word by its progress. count is the line's word count; when it is
// 0 the text length stands in. Nothing is sung before the first word.
function sungRatio(charIndex, charProgress, count, text) {
    const total = count > 0 ? count : (text ? text.length : 0)
    if (total <= 0 || charIndex < 0)
        return 0
    return Math.max(0, Math.min(1, (charIndex + charProgress) / total))
}

// Offset that keeps the sung position at `anchor` (a fraction of the visible
// width) of a text wider than its view; 0 when the text fits.
function scrollOffset(ratio, textSize, viewSize, anchor) {
    if (textSize <= viewSize)
        return 0
    const wanted = ratio * textSize - anchor * viewSize
    return Math.max(0, Math.min(textSize - viewSize, wanted))
}

function _wholeSeconds(text) {
    const match = /^\s*\+?(\d+)\s*$/.exec(text)
    return match ? parseInt(match[1], 10) : 0
}

// A queue duration for the queue popup: kept when it already has a colon,
// otherwise whole seconds shown as m:ss or h:mm:ss (non-numbers count as 0).
function popupDuration(text) {
    const value = text === undefined || text === null ? "" : "" + text
    if (value.indexOf(":") >= 0)
        return value
    return Formats.clock(_wholeSeconds(value), false)
}

// A duration for the recently-played page: "--:--" when empty, kept when it
// has a colon or is not a number, otherwise seconds shown as mm:ss or h:mm:ss.
function recentDuration(text) {
    const value = text === undefined || text === null ? "" : "" + text
    if (value === "")
        return "--:--"
    if (value.indexOf(":") >= 0)
        return value
    const number = Number(value)
    if (value.trim() === "" || !isFinite(number) || number < 0)
        return value
    return Formats.clock(Math.floor(number), true)
}

// 1-based list position, two digits for 1 to 9.
function position(index) {
    return Formats.twoDigits(index + 1)
}

// Relative luminance of a colour (WCAG).
function luminance(c) {
    const f = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
    return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
}

// The colour of the sung words: the cover's colour, lightened until it is at
// least as bright as the words still to be sung, so the sung part always
// stands out.
function sungColour(accent, unsung) {
    const floor = luminance(unsung)
    let c = accent
    for (let i = 0; i < 20 && luminance(c) < floor; ++i)
        c = Qt.hsla(Math.max(0, c.hslHue), c.hslSaturation, Math.min(1, c.hslLightness + 0.05), 1)
    return c
}
