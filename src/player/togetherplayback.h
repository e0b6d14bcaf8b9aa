#pragma once

#include "core/songinfo.h"

#include <QJsonArray>
#include <QObject>

#include <functional>

class PlaybackState;
class PlayQueue;
class SongLoader;

// The player's side of listening together: the room's queue, starting the
// song the room names (from the cache, a download played while it grows, or
// a stream) at the room's position, and replacing a damaged cache file.
class TogetherPlayback : public QObject
{
    Q_OBJECT

public:
    // A cached file this small or smaller is not a song; it is fetched again.
    static constexpr qint64 smallestUsableFile = 10240;

    TogetherPlayback(PlayQueue *queue, SongLoader *loader, PlaybackState *state,
                     QObject *parent = nullptr);

    void setTogetherPlaylist(const QJsonArray &items);
    // The room plays song; without a stream address one is asked for. The
    // song the room named last is not started again.
    void playRoomSong(const SongInfo &song);
    // A local file the player rejected with a format error, looked at again
    // once it has had time to finish growing.
    void checkDamagedCache(const QString &path, qint64 sizeThen);

signals:
    // A room song became current, before it has loaded.
    void roomSongStarted(const SongInfo &song);

private:
    // From a usable cache file; a file too small to be a song is removed.
    bool playCached(const QString &path, quint64 token);
    void fetchAndPlay(const QString &songhash, quint64 token);
    void download(const SongInfo &song, const QString &path, quint64 token);
    // Loads with load, then plays at once, or at fraction once loaded.
    void startAt(quint64 token, double fraction, const std::function<void()> &load);
    void startNow();

    PlayQueue *m_queue;
    SongLoader *m_loader;
    PlaybackState *m_state;
};
