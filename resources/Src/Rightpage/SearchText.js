.pragma library

// Markup-safe form of a text: every character that styled text would read
// as markup is escaped, so the text shows as the characters it holds.
function escaped(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
}

// Styled text of a suggestion with the first case-insensitive occurrence of
// the typed text in the given colour, or "" when there is nothing to mark.
function highlighted(suggestion, typed, color) {
    const text = String(suggestion)
    const query = String(typed)
    if (query === "")
        return ""
    const at = text.toLowerCase().indexOf(query.toLowerCase())
    if (at < 0)
        return ""
    return escaped(text.substring(0, at)) + "<font color=\"" + color + "\">"
            + escaped(text.substring(at, at + query.length)) + "</font>"
            + escaped(text.substring(at + query.length))
}
