#pragma once

#include "togetherplayer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

class PlaylistManager;

// The program's player as the listen-together client drives it.
class PlaylistManagerAdapter : public TogetherPlayer
{
public:
    explicit PlaylistManagerAdapter(PlaylistManager *player);
    ~PlaylistManagerAdapter() override;

    void setPlaylistType(int type) override;
    void pauseOrResume(bool pause) override;
    void seekToFraction(double fraction) override;
    void setPendingSeekFraction(double fraction) override;
    void setTogetherPlaylist(const QJsonArray &items) override;
    void playTogetherSongFromServer(const SongInfo &song) override;
    void clearLastTogetherHash() override;
    double percent() const override;
    qint64 durationMs() const override;
    qint64 positionMs() const override;

private:
    QPointer<PlaylistManager> m_player;
    QMetaObject::Connection m_positionConnection;
    // The player reports its position about every 100 ms; between two
    // reports it is carried forward from when the last one came.
    qint64 m_reportedMs = 0;
    QElapsedTimer m_sinceReport;
};
