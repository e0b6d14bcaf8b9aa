#pragma once

#include "core/songinfo.h"
#include "lyricfetcher.h"

#include <QObject>
#include <QString>

#include <functional>

class LyricParser;
class QNetworkAccessManager;

// Finds the lyric of the song that becomes current: its record, then its
// cache file, then the music service. Results are parsed only while their
// song is still the one most recently made current, and handed back to the
// song's records through the store; a fetched lyric goes to the cache file
// only when some record still holds its song.
class LyricLookup : public QObject
{
    Q_OBJECT

public:
    // How a song became current; decides what a fetched lyric is used for.
    enum class Entry {
        LoadPaused, // stored, cached, parsed
        PlayByIndex, // stored, cached, parsed; failures logged
        PlayByHash, // as PlayByIndex
        Restore, // parsed only
    };

    // Gives a found lyric to the records of its song; false when none holds it.
    using Store = std::function<bool(const QString &songhash, const QString &lyric)>;

    LyricLookup(QNetworkAccessManager *network, LyricParser *parser, Store store,
                QObject *parent = nullptr);

    // The song has become current.
    void lookup(const SongInfo &song, Entry entry);
    // A room song has become current: always asked from the service, parsed only.
    void lookupTogether(const QString &songhash);

private:
    // True when songhash was already the wanted song.
    bool makeWanted(const QString &songhash);
    void startFetch(const QString &songhash, bool sameSong, LyricCallback callback);
    bool isWanted(const QString &songhash) const { return songhash == m_wantedHash; }
    // Parses text when its song is still wanted; true when it holds lyric lines.
    bool useText(const QString &songhash, const QString &text);

    LyricFetcher m_fetcher;
    LyricParser *m_parser;
    Store m_store;
    QString m_wantedHash;
};
