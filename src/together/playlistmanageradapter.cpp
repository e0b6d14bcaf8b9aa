#include "playlistmanageradapter.h"

#include "player/playlistmanager.h"

PlaylistManagerAdapter::PlaylistManagerAdapter(PlaylistManager *player)
    : m_player(player)
{
}

void PlaylistManagerAdapter::setPlaylistType(int type)
{
    if (m_player)
        m_player->setPlaylistType(type);
}

void PlaylistManagerAdapter::pauseOrResume(bool pause)
{
    if (m_player)
        m_player->pauseOrResume(pause);
}

void PlaylistManagerAdapter::seekToFraction(double fraction)
{
    if (m_player)
        m_player->seekToFraction(fraction);
}

void PlaylistManagerAdapter::setPendingSeekFraction(double fraction)
{
    if (m_player)
        m_player->setPendingSeekFraction(fraction);
}

void PlaylistManagerAdapter::setTogetherPlaylist(const QJsonArray &items)
{
    if (m_player)
        m_player->setTogetherPlaylist(items);
}

void PlaylistManagerAdapter::playTogetherSongFromServer(const SongInfo &song)
{
    if (m_player)
        m_player->playTogetherSongFromServer(song);
}

void PlaylistManagerAdapter::clearLastTogetherHash()
{
    if (m_player)
        m_player->clearLastTogetherHash();
}

double PlaylistManagerAdapter::percent() const
{
    return m_player ? static_cast<double>(m_player->percent()) : 0.0;
}

qint64 PlaylistManagerAdapter::durationMs() const
{
    return m_player ? m_player->mediaPlayer()->duration() : 0;
}
