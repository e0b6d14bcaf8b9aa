#pragma once

#include <QMetaType>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantList>

// One timed lyric line; chars holds its LyricChar words in text order.
struct LyricLine
{
    Q_GADGET
    QML_VALUE_TYPE(lyricLine)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QVariantList chars MEMBER chars)
    Q_PROPERTY(int charCount MEMBER charCount)

public:
    qint64 startTime = 0;
    qint64 duration = 0;
    QString text;
    QVariantList chars;
    int charCount = 0;
};

Q_DECLARE_METATYPE(LyricLine)
