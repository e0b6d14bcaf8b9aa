/*
 * Maps each play control to the local player or, in together mode, to the room. The can* queries
 * decide what is offered, and each action either calls the PlaylistManager directly or sends a
 * request through the WebSocketClient. Together mode is read from the player's type on every call,
 * so a switch of mode needs no notice to this object. The room is held through a QPointer, so a
 * deleted room makes the together-mode actions do nothing.
 */
#include "playcontrols.h"

#include "player/playlistmanager.h"
#include "together/websocketclient.h"

PlayControls::PlayControls(PlaylistManager *player, WebSocketClient *room)
    : m_player(player)
    , m_room(room)
{
}

bool PlayControls::together() const
{
    return m_player->type() == PlaylistManager::Together;
}

bool PlayControls::hasSong() const
{
    return m_player->currentIndex() >= 0;
}

bool PlayControls::hasSource() const
{
    const PlayerEngine *engine = m_player->playerEngine();
    if (!engine->hasPlayer())
        return false;
    const QMediaPlayer *media = engine->player();
    // A source counts as loaded when the media player reads from a device or has a non-empty
    // source URL; either one is enough.
    return media->sourceDevice() || !media->source().isEmpty();
}

bool PlayControls::canPlay() const
{
    // Together mode needs a live room and a current song (index 0 or more). Solo play needs only a
    // non-empty queue, since play() can start it.
    return together() ? m_room && hasSong() : m_player->playlistcount() > 0;
}

bool PlayControls::canGoNext() const
{
    return together() ? !m_room.isNull() : m_player->playlistcount() > 0;
}

bool PlayControls::canGoPrevious() const
{
    return !together() && m_player->playlistcount() > 0;
}

bool PlayControls::canSeek() const
{
    return !together() && hasSource() && m_player->playerEngine()->duration() > 0;
}

void PlayControls::play()
{
    if (together()) {
        // Resume is requested only while paused, so pressing play during playback sends nothing to
        // the room.
        if (m_room && hasSong() && m_player->isPaused())
            m_room->resumeTogether();
    } else if (!hasSource()) {
        // A queue restored without its song loaded: play starts it.
        if (m_player->playlistcount() > 0)
            m_player->playSongbyindex(qMax(0, m_player->currentIndex()));
    } else {
        m_player->pauseOrResume(false);
    }
}

void PlayControls::pause()
{
    if (!together())
        m_player->pauseOrResume(true);
    else if (m_room && hasSong() && !m_player->isPaused())
        m_room->pauseTogether();
}

void PlayControls::togglePlay()
{
    // Without a loaded source, playstop would have nothing to toggle, so the choice goes through
    // play(), which can start the queue.
    if (together() || !hasSource())
        m_player->isPaused() ? play() : pause();
    else
        m_player->playstop();
}

void PlayControls::stop()
{
    // pause() already routes to the room in together mode; only a solo player is also rewound to
    // fraction 0.
    pause();
    if (!together())
        m_player->seekToFraction(0);
}

void PlayControls::next()
{
    if (!together())
        m_player->playNext();
    else if (m_room)
        m_room->playNextTogether();
}

void PlayControls::previous()
{
    if (!together())
        m_player->playPrevious();
}

void PlayControls::seek(qint64 positionMs)
{
    const qint64 length = m_player->playerEngine()->duration();
    // A zero or unknown duration would divide by zero below, so the seek is dropped, as it is in
    // together mode.
    if (together() || length <= 0)
        return;
    // setposistion takes a fraction of the song: 30000 ms of a 240000 ms song gives 0.125,
    // computed in double and then narrowed to float.
    m_player->setposistion(static_cast<float>(static_cast<double>(positionMs) / double(length)));
}
