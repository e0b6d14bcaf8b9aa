#pragma once

#include <QJsonArray>
#include <QString>

class PlaylistManager;

// The player's side of listening together: the room's queue, starting the
// song the room names (from the cache, a download played while it grows, or
// a stream), at the room's position, and replacing a damaged cache file.
// A part of PlaylistManager kept in its own file; it works on the
// controller's state directly.
class TogetherPlayback
{
public:
    // A cached file this small or smaller is not a song; it is fetched again.
    static constexpr qint64 smallestUsableFile = 10240;

    explicit TogetherPlayback(PlaylistManager *player);

    void setTogetherPlaylist(const QJsonArray &items);
    void playTogetherSongFromServer(const QString &songUrl, const QString &songname,
                                    const QString &songhash, const QString &singername,
                                    const QString &coverUrl, const QString &albumName,
                                    const QString &duration);
    void clearLastTogetherHash();
    // A local file the player rejected with a format error, looked at again
    // once it has had time to finish growing.
    void checkDamagedCache(const QString &path, qint64 sizeThen);

private:
    // Once the next source has loaded: seek to fraction of it and play.
    void startAtFraction(double fraction, quint64 token);
    void startNow();
    double takePendingSeek();

    PlaylistManager *m_player;
};
