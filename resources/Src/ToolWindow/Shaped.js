.pragma library

// Addresses of pictures the program shapes once (round corners, one colour,
// blur, glow) rather than with an effect drawn on every frame. The program's
// own pictures are made before the first frame; network ones in the background.

function _address(operation, argument, source) {
    const text = String(source)
    const local = text === "" || text.startsWith("qrc:") || text.startsWith("file:")
    return "image://" + (local ? "shapedlocal/" : "shaped/") + operation + "/" + argument + "/"
            + encodeURIComponent(text)
}

function _hex(color) {
    return String(color).substring(1)
}

// Cropped to fill, corners rounded by radius (in the item's pixels) of width.
function round(source, radius, width) {
    if (String(source) === "" || !(width > 0))
        return ""
    return _address("round", (Math.min(radius, width / 2) / width).toFixed(4), source)
}

function circle(source) {
    return String(source) === "" ? "" : _address("round", "0.5", source)
}

function tint(source, color) {
    return String(source) === "" ? "" : _address("tint", _hex(color), source)
}

// Cropped to fill, blurred, corners rounded by cornerRadius at the full size.
function blur(source, cornerRadius) {
    return String(source) === "" ? "" : _address("blur", Math.max(0, cornerRadius), source)
}

function glow(color) {
    return _address("glow", _hex(color), "")
}
