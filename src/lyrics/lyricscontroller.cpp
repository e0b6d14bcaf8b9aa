/*
 * Joins parser, tracker and lookup: a current song starts a lookup, and playback positions move
 * the tracker over the parsed lines.
 */
#include "lyricscontroller.h"

// m_lookup receives &m_parser; m_parser is declared before m_lookup, so it is already built when
// the lookup gets the pointer.
LyricsController::LyricsController(QNetworkAccessManager *network, LyricLookup::Store store,
                                   QObject *parent)
    : QObject(parent)
    , m_lookup(network, &m_parser, std::move(store))
{
    connect(&m_parser, &LyricParser::parselyricsuc, this, &LyricsController::linesChanged);
}

void LyricsController::songBecameCurrent(const SongInfo &song, LyricLookup::Entry entry)
{
    m_lookup.lookup(song, entry);
}

void LyricsController::roomSongBecameCurrent(const QString &songhash)
{
    m_lookup.lookupTogether(songhash);
}

void LyricsController::followPosition(qint64 position)
{
    // Listeners are told only when the tracker reports a change at this position.
    if (m_tracker.update(m_parser, position))
        emit currentLineChanged();
}

void LyricsController::clear()
{
    m_parser.clear();
    // A fresh tracker brings back the initial line text and a word index of -1.
    m_tracker = LyricTracker();
    emit currentLineChanged();
}
