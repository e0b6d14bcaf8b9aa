#pragma once

#include <QString>

// The one way durations are written and read: "mm:ss" below an hour and
// "h:mm:ss" from one hour on, so a long track never loses its hours.
namespace DurationText {

// Whole seconds as "mm:ss", or "h:mm:ss" from 3600 on; negative counts as 0.
QString fromSeconds(qint64 seconds);
// Milliseconds of "m:ss", "h:mm:ss" or a plain number of seconds; 0 when the
// text is none of these.
qint64 toMs(const QString &text);

} // namespace DurationText
