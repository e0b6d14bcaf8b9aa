#pragma once

#include "togetherplayer.h"

#include <QPointer>

class PlaylistManager;

// The program's player as the listen-together client drives it.
class PlaylistManagerAdapter : public TogetherPlayer
{
public:
    explicit PlaylistManagerAdapter(PlaylistManager *player);

    void setPlaylistType(int type) override;
    void pauseOrResume(bool pause) override;
    void seekToFraction(double fraction) override;
    void setPendingSeekFraction(double fraction) override;
    void setTogetherPlaylist(const QJsonArray &items) override;
    void playTogetherSongFromServer(const SongInfo &song) override;
    void clearLastTogetherHash() override;
    double percent() const override;
    qint64 durationMs() const override;

private:
    QPointer<PlaylistManager> m_player;
};
