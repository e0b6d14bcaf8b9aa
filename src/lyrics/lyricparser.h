#pragma once

#include "core/lyricchar.h"
#include "core/lyricline.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// Turns the KRC text of one song into timed lines and words, and answers which
// line and word are current at a playback position.
class LyricParser : public QObject
{
    Q_OBJECT

public:
    explicit LyricParser(QObject *parent = nullptr);

    // Replaces the lines; true when at least one line was produced.
    bool parseKrc(const QString &text);
    // The lines of a KRC text, sorted by start time, without touching any parser.
    static QList<LyricLine> parseLines(const QString &text);
    // Drops the lines of the previous song and tells the listeners so.
    void clear();

    QList<LyricLine> lines() const { return m_lines; }
    qint64 currentLineIndex() const { return m_currentLineIndex; }

    int findLineIndex(qint64 position) const;
    // Also remembers the line's index as currentLineIndex().
    QString currentLineText(qint64 position);
    int currentCharIndex(qint64 position) const;
    float currentCharProgress(qint64 position) const;
    QVariantList currentLineChars(qint64 position) const;

signals:
    void parselyricsuc();

private:
    // The active word of line, -1 when none; lastFinished receives the last
    // word that has ended, -1 when none.
    static int activeChar(const LyricLine &line, qint64 rel, int *lastFinished);

    QList<LyricLine> m_lines;
    qint64 m_currentLineIndex = 0;
};
