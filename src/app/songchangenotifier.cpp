/*
 * Shows a desktop notification with the cover's local file, title and singer once the now-playing
 * cover settles on a newly current song.
 */
#include "songchangenotifier.h"

#include "app/nowplayingcover.h"
#include "player/playlistmanager.h"

SongChangeNotifier::SongChangeNotifier(PlaylistManager *player, NowPlayingCover *cover,
                                       QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_cover(cover)
    , m_notifications(QString::fromUtf8(appName), QString::fromLatin1(appId))
    , m_lastSong(player->currentSonghash())
{
    connect(cover, &NowPlayingCover::settled, this, &SongChangeNotifier::coverSettled);
}

void SongChangeNotifier::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void SongChangeNotifier::coverSettled()
{
    const QString song = m_cover->songhash();
    // This skips an empty hash, the song already announced, and a cover that settled for a song
    // that is no longer current.
    if (song.isEmpty() || song == m_lastSong || song != m_player->currentSonghash())
        return;
    // The song is recorded even while disabled, so enabling later does not announce it.
    m_lastSong = song;
    if (m_enabled)
        m_notifications.show(m_player->currentTitle(), m_player->currentsingername(),
                             m_cover->filePath());
}
