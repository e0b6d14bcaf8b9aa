/*
 * Turns outside text into a file name in one pass and three fixes: each character is copied, with
 * forbidden characters and unpaired surrogates replaced by "_". Then trailing dots and blanks are
 * trimmed, the UTF-8 length is cut to the byte limit, and "_" is prefixed when the result is empty
 * or a reserved stem. The byte cut runs again after the prefix, since the added "_" can push the
 * name over the limit.
 */
#include "safefilename.h"

#include <QStringList>

namespace {

bool isForbidden(QChar c)
{
    // Below 0x20 and 0x7f are the control characters; the string holds the separators and
    // wildcards.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c);
}

bool isReservedOnWindows(const QString &name)
{
    // The reserved stem counts with any extension ("con.txt") and in any case.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList reserved { QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL") };
    if (reserved.contains(stem))
        return true;
    // Matches "COM1" or "lpt9.log": a four-character stem ending in a digit, so "COM10" passes.
    return stem.size() == 4
        && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem.at(3) >= QLatin1Char('0') && stem.at(3) <= QLatin1Char('9');
}

void trimEnd(QString &name)
{
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
}

// Cuts whole characters (a surrogate pair is one) until the name fits.
void cutToBytes(QString &name, int maxBytes)
{
    while (!name.isEmpty() && name.toUtf8().size() > maxBytes) {
        // A trailing low surrogate means a pair, so both units go together; trimming after each
        // cut keeps a cut from leaving a trailing dot.
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
        trimEnd(name);
    }
}

} // namespace

QString SafeFileName::fromText(const QString &text, int maxBytes)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only a well-formed high/low pair is kept; a lone surrogate falls to the next branch and
        // becomes "_".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            name.append(c).append(text.at(++i));
        } else if (c.isSurrogate() || isForbidden(c)) {
            name.append(QLatin1Char('_'));
        } else {
            name.append(c);
        }
    }
    trimEnd(name);
    cutToBytes(name, maxBytes);
    // "..." trims to empty and becomes "_"; "nul.txt" becomes "_nul.txt".
    if (name.isEmpty() || isReservedOnWindows(name)) {
        name.prepend(QLatin1Char('_'));
        cutToBytes(name, maxBytes);
    }
    return name;
}
