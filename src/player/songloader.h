#pragma once

#include "core/songinfo.h"

#include <QObject>
#include <QUrl>

#include <functional>

class CacheStreamer;
class PlayerEngine;
class QNetworkAccessManager;

// Puts songs into the media player: from their cache file, from a download
// played while it runs, or from their stream address. Every load begins a new
// song; answers and load callbacks that arrive for an earlier song only store
// what they fetched and leave the player alone.
class SongLoader : public QObject
{
    Q_OBJECT

public:
    explicit SongLoader(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~SongLoader() override;

    // For reading only: the loader alone drives the player.
    const PlayerEngine *engine() const { return m_engine; }
    const CacheStreamer *streamer() const { return m_streamer; }

    quint64 begin() { return ++m_token; }
    quint64 token() const { return m_token; }
    bool isCurrent(quint64 token) const { return token == m_token; }

    void fetchUrl(const QString &songhash, std::function<void(const QString &url)> callback);

    // Stops the player; a running download finishes on its own.
    void release();
    // Begins a new song with nothing loaded; with announce the download
    // display notifies even when nothing changed.
    quint64 unload(bool announce = false);
    void loadFile(const QString &path);
    void loadAddress(const QUrl &address);
    // False (logged) without an audio output.
    bool play();
    // Also keeps a download that is being waited for from resuming playback.
    void pause();
    // Seeks now, or once the bytes of the target have arrived; true when at once.
    bool seek(qint64 ms);
    // To fraction of the loaded song; nothing while its length is unknown.
    void seekToFraction(double fraction);
    // A linear factor, 0 to 1.
    void setVolume(float linear);
    // For this song and every one after.
    void setPlaybackRate(double rate);
    // The playback fraction, for the buffering rule.
    void followPosition(float fraction);
    // Runs action once the next source has loaded, unless another song has
    // begun by then.
    void whenLoaded(quint64 token, std::function<void()> action);
    bool isPlayingGrowingFile() const;
    // A download without any byte for this long counts as broken off.
    void setStallTimeout(int ms);
    // Plays the song's cache file when there is one; playing tells whether it
    // could start (not without an audio output).
    bool playCached(const SongInfo &song, bool *playing);
    // From the cache file, or downloaded into it and played while the
    // download runs; streamStarted follows when playback begins, with the
    // path of the file being downloaded (empty for a cached file). A song
    // without a cache name plays from its address. False when the cache file
    // cannot be created: nothing plays, errorString() tells why.
    bool stream(const SongInfo &song);
    // Only the download part of stream(): into path, played from the
    // threshold on; false (logged) when path is empty or cannot be created.
    bool download(const SongInfo &song, const QString &path);
    QString errorString() const;
    // Ready to play without playing: the cache file, else the stream address,
    // else one asked for, which also goes to addressFound.
    void loadPaused(const SongInfo &song, std::function<void(const QString &url)> addressFound);
    // 50 ms later, unless another song has begun: the stream address from
    // position on. done tells whether it was reopened and is playing.
    void reopenLater(const QUrl &address, qint64 position,
                     std::function<void(bool reopened, bool playing)> done);
    // The cache file or a freshly asked address, paused at fraction (0 < f < 1)
    // once loaded, unless another song has begun by then.
    void restore(const SongInfo &song, float fraction, std::function<void()> paused);

signals:
    void streamStarted(const SongInfo &song, const QString &path, bool playing);

private:
    QNetworkAccessManager *m_network;
    PlayerEngine *m_engine;
    CacheStreamer *m_streamer;
    quint64 m_token = 0;
    SongInfo m_streaming;
};
