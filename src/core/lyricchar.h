#pragma once

#include <QMetaType>
#include <QString>

// One timed word of a lyric line; startOffset is relative to the line start.
struct LyricChar
{
    qint64 startOffset = 0;
    qint64 duration = 0;
    QString text;
};

Q_DECLARE_METATYPE(LyricChar)
