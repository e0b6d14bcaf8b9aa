#pragma once

#include "core/songinfo.h"
#include "lyricfetcher.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class LyricParser;
class QNetworkAccessManager;

// Finds the lyric of the song that becomes current: its record, then its
// cache file, then the music service. Results are parsed only while their
// song is still the one most recently made current, and written back only to
// a record that still holds that song.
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

    // The list the player currently plays from, asked again when replies arrive.
    using ListAccess = std::function<QList<SongInfo> *()>;

    LyricLookup(QNetworkAccessManager *network, LyricParser *parser, ListAccess activeList,
                QObject *parent = nullptr);

    // The song at index of the active list has become current.
    void lookup(int index, Entry entry);
    // A room song has become current: always asked from the service, parsed only.
    void lookupTogether(const QString &songhash);

    LyricFetcher *fetcher() { return &m_fetcher; }

private:
    // True when songhash was already the wanted song.
    bool makeWanted(const QString &songhash);
    void startFetch(const QString &songhash, bool sameSong, LyricCallback callback);
    bool isWanted(const QString &songhash) const { return songhash == m_wantedHash; }
    // Parses text when its song is still wanted; true when it holds lyric lines.
    bool useText(const QString &songhash, const QString &text);
    void storeAt(int index, const QString &songhash, const QString &text);

    LyricFetcher m_fetcher;
    LyricParser *m_parser;
    ListAccess m_activeList;
    QString m_wantedHash;
};
