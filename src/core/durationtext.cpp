/*
 * Formats and parses durations: fromSeconds writes mm:ss or h:mm:ss, and toMs reads that form, or
 * a plain count of seconds, back as milliseconds.
 */
#include "durationtext.h"

#include <cmath>
#include <QStringList>

namespace DurationText {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString fromSeconds(qint64 seconds)
{
    seconds = qMax<qint64>(seconds, 0);
    // 3725 gives minutes 62 % 60 = 2 and seconds 5, so "02:05", with hour 1 put in front as
    // "1:02:05".
    const QString rest = twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    return seconds < 3600 ? rest : QString::number(seconds / 3600) + QLatin1Char(':') + rest;
}

qint64 toMs(const QString &text)
{
    if (text.contains(QLatin1Char(':'))) {
        const QStringList parts = text.trimmed().split(QLatin1Char(':'));
        if (parts.size() > 3)
            return 0;
        qint64 seconds = 0;
        for (const QString &part : parts) {
            bool ok = false;
            const int value = part.toInt(&ok);
            // A part that is not a count makes the whole text unknown, not shorter.
            if (!ok || value < 0 || part.startsWith(QLatin1Char('+')))
                return 0;
            // "1:02:05" folds to (1*60+2)*60+5 = 3725 seconds; parts are not held below 60, so
            // "1:75" gives 135.
            seconds = seconds * 60 + value;
        }
        return seconds * 1000;
    }
    bool ok = false;
    // "12.5" gives 12500; values over 1e9 seconds count as unknown.
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return 0;
    return static_cast<qint64>(seconds * 1000.0);
}

} // namespace DurationText
