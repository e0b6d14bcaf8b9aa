/*
 * Forwards each listen-together call to the program's PlaylistManager. Once that player is
 * destroyed, the QPointer is null, so every call does nothing and the getters answer 0 or -1. The
 * constructor subscribes to the engine's position reports. positionMs then carries the last report
 * forward by the time elapsed since it, scaled by the playback rate.
 */
#include "playlistmanageradapter.h"

#include "player/playlistmanager.h"

#include <QMediaPlayer>

PlaylistManagerAdapter::PlaylistManagerAdapter(PlaylistManager *player)
    : m_player(player)
{
    if (!player)
        return;
    // The player is the lambda's context object, so Qt drops the connection by itself if the
    // player dies first. The destructor disconnects it for the other order, because the lambda
    // captures this.
    m_positionConnection = QObject::connect(player->playerEngine(), &PlayerEngine::positionChanged,
                                            player, [this](qint64 position) {
                                                m_reportedMs = position;
                                                m_sinceReport.start();
                                            });
}

PlaylistManagerAdapter::~PlaylistManagerAdapter()
{
    QObject::disconnect(m_positionConnection);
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
    return m_player ? m_player->playerEngine()->duration() : 0;
}

qint64 PlaylistManagerAdapter::positionMs() const
{
    if (!m_player)
        return -1;
    const PlayerEngine *engine = m_player->playerEngine();
    // Paused, stopped or loading all give -1, the TogetherPlayer value for "nothing plays".
    if (engine->playbackState() != QMediaPlayer::PlayingState)
        return -1;
    // Reports stopping (a stall) must not make the position run on.
    const qint64 since = m_sinceReport.isValid() ? qMin<qint64>(m_sinceReport.elapsed(), 250) : 0;
    return m_reportedMs + static_cast<qint64>(static_cast<double>(since) * engine->playbackRate());
}
