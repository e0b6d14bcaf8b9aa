#pragma once

#include "core/lyricline.h"
#include "lyriclookup.h"
#include "lyricparser.h"
#include "lyrictracker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class QNetworkAccessManager;

// The lyric of the current song: found when a song becomes current (see
// LyricLookup), and the line and word at the playback position.
class LyricsController : public QObject
{
    Q_OBJECT

public:
    LyricsController(QNetworkAccessManager *network, LyricLookup::Store store,
                     QObject *parent = nullptr);

    QString currentLine() const { return m_tracker.text(); }
    QList<LyricLine> lines() const { return m_parser.lines(); }
    qlonglong lineIndex() const { return m_parser.currentLineIndex(); }
    int charIndex() const { return m_tracker.charIndex(); }
    float charProgress() const { return m_tracker.charProgress(); }
    QVariantList chars() const { return m_tracker.chars(); }
    int charCount() const { return m_tracker.charCount(); }

    void songBecameCurrent(const SongInfo &song, LyricLookup::Entry entry);
    void roomSongBecameCurrent(const QString &songhash);
    void followPosition(qint64 position);
    // Nothing is loaded: no lines, and the line shown before any song.
    void clear();

signals:
    // The line, word or word progress at the position changed.
    void currentLineChanged();
    // The lines were replaced (parsed or cleared).
    void linesChanged();

private:
    LyricParser m_parser;
    LyricTracker m_tracker;
    LyricLookup m_lookup;
};
