/*
 * Mirrors the player's state to the desktop's media controls and carries their requests back.
 * session() gathers the song, cover, volume, rate, loop mode and allowed actions into one
 * MediaSession, and refresh() pushes it. Player, engine, room and cover signals call
 * refreshSoon(), which a zero-interval single-shot timer gathers into one update per pass of the
 * event loop. Transport requests go through PlayControls, and volume, rate and mode requests go to
 * PlaylistManager. Position is not pushed: the controls pull it through a callback, and
 * followPosition() only announces jumps it finds against a running clock.
 */
#include "nowplayingmediacontroller.h"

#include "app/nowplayingcover.h"
#include "core/durationtext.h"
#include "player/playbacksettings.h"
#include "player/playlistmanager.h"
#include "together/websocketclient.h"

#include <cmath>
#include <QRegularExpression>
#include <QUrl>

NowPlayingMediaController::NowPlayingMediaController(PlaylistManager *player, WebSocketClient *room,
                                                     NowPlayingCover *cover,
                                                     std::unique_ptr<MediaControls> controls,
                                                     QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_cover(cover)
    , m_controls(player, room)
    , m_mediaControls(std::move(controls))
{
    // Without media controls nothing is connected, so this object stays inert.
    if (!m_mediaControls)
        return;
    m_refresh.setSingleShot(true);
    // Zero interval: any number of refreshSoon() calls before the event loop runs produce one
    // refresh.
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &NowPlayingMediaController::refresh);
    connectPlayer();
    connectControls();
    if (room)
        connect(room, &WebSocketClient::connectionStatusChanged, this,
                &NowPlayingMediaController::refreshSoon);
    connect(cover, &NowPlayingCover::settled, this, &NowPlayingMediaController::refreshSoon);
    // Records the song at start, so only a later change of song restarts the position clock.
    m_positionTrack = player->currentSonghash();
    // The engine's position is in milliseconds. The controls take microseconds, hence the factor
    // of 1000.
    m_mediaControls->setPositionSource(
        [player] { return player->playerEngine()->position() * 1000; });
    refresh();
}

NowPlayingMediaController::~NowPlayingMediaController() = default;

void NowPlayingMediaController::connectPlayer()
{
    for (auto signal :
         { &PlaylistManager::currentSongChanged, &PlaylistManager::isPausedChanged,
           &PlaylistManager::durationChanged, &PlaylistManager::volumeChanged,
           &PlaylistManager::mutedChanged, &PlaylistManager::speedChanged,
           &PlaylistManager::playModeChanged, &PlaylistManager::playlistUpdated,
           &PlaylistManager::togetherplaylistUpdated, &PlaylistManager::playlist_typeChanged })
        connect(m_player, signal, this, &NowPlayingMediaController::refreshSoon);
    connect(m_player, &PlaylistManager::currentIndexChanged, this,
            &NowPlayingMediaController::refreshSoon);
    connect(m_player, &PlaylistManager::currentSongChanged, this, [this] {
        // Song-change signals that keep the same hash do not reset the clock.
        if (m_positionTrack == m_player->currentSonghash())
            return;
        m_positionTrack = m_player->currentSonghash();
        restartPositionClock();
    });
    const PlayerEngine *engine = m_player->playerEngine();
    connect(engine, &PlayerEngine::durationChanged, this, &NowPlayingMediaController::refreshSoon);
    connect(engine, &PlayerEngine::positionChanged, this,
            &NowPlayingMediaController::followPosition);
    // A change of state or rate changes how fast the position should advance, so the clock
    // restarts from the current position.
    connect(engine, &PlayerEngine::playbackStateChanged, this,
            &NowPlayingMediaController::restartPositionClock);
    connect(engine, &PlayerEngine::playbackRateChanged, this,
            &NowPlayingMediaController::restartPositionClock);
}

void NowPlayingMediaController::connectControls()
{
    MediaControls *controls = m_mediaControls.get();
    connect(controls, &MediaControls::raiseRequested, this,
            &NowPlayingMediaController::raiseRequested);
    connect(controls, &MediaControls::quitRequested, this,
            &NowPlayingMediaController::quitRequested);
    connect(controls, &MediaControls::playRequested, this, [this] { m_controls.play(); });
    connect(controls, &MediaControls::pauseRequested, this, [this] { m_controls.pause(); });
    connect(controls, &MediaControls::playPauseRequested, this,
            [this] { m_controls.togglePlay(); });
    connect(controls, &MediaControls::stopRequested, this, [this] { m_controls.stop(); });
    connect(controls, &MediaControls::nextRequested, this, [this] { m_controls.next(); });
    connect(controls, &MediaControls::previousRequested, this, [this] { m_controls.previous(); });
    connect(controls, &MediaControls::seekRequested, this, &NowPlayingMediaController::seekBy);
    connect(controls, &MediaControls::positionRequested, this, &NowPlayingMediaController::seekTo);
    connect(controls, &MediaControls::volumeRequested, this, &NowPlayingMediaController::setVolume);
    connect(controls, &MediaControls::rateRequested, this, &NowPlayingMediaController::setRate);
    connect(controls, &MediaControls::loopRequested, this, &NowPlayingMediaController::setLoop);
    connect(controls, &MediaControls::shuffleRequested, this,
            &NowPlayingMediaController::setShuffle);
}

// Hashes of letters, digits and underscores are used as they are. Any other is spelt as "x" plus
// the hex of its UTF-8 bytes, so "a-b" becomes "x612d62".
QString NowPlayingMediaController::trackIdOf(const QString &songhash)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    // Object path elements allow only these; any other hash is spelt in hex.
    const QString element = plain.match(songhash).hasMatch()
        ? songhash
        : QStringLiteral("x") + QString::fromLatin1(songhash.toUtf8().toHex());
    return QString::fromLatin1(trackPathPrefix) + element;
}

qint64 NowPlayingMediaController::lengthMs() const
{
    // The engine's duration is preferred. Before it is known, the length comes from the current
    // row's duration text, and an out-of-range row gives 0.
    const qint64 engine = m_player->playerEngine()->duration();
    if (engine > 0)
        return engine;
    const int row = m_player->currentIndex();
    const QList<SongInfo> &songs = m_player->type() == PlaylistManager::Together
        ? m_player->togetherplaylist()
        : m_player->playlist();
    return row >= 0 && row < songs.size() ? DurationText::toMs(songs.at(row).duration) : 0;
}

MediaSession NowPlayingMediaController::session() const
{
    MediaSession session;
    const QString hash = m_player->currentSonghash();
    // With no current song the session has no track, title or length; volume, rate, loop and
    // capabilities are filled in regardless.
    if (!hash.isEmpty()) {
        session.status
            = m_player->isPaused() ? MediaSession::Status::Paused : MediaSession::Status::Playing;
        session.trackId = trackIdOf(hash);
        session.title = m_player->currentTitle();
        if (!m_player->currentsingername().isEmpty())
            session.artists = QStringList { m_player->currentsingername() };
        const int row = m_player->currentIndex();
        const QList<SongInfo> songs = m_player->type() == PlaylistManager::Together
            ? m_player->togetherplaylist()
            : m_player->playlist();
        // The album is taken only when the row really holds the current song, since the index and
        // the list can briefly disagree.
        if (row >= 0 && row < songs.size() && songs.at(row).songhash == hash)
            session.album = songs.at(row).album_name;
        session.lengthUs = lengthMs() * 1000;
        // The cover is offered only once its copy is for this song, so the previous song's picture
        // is never shown.
        if (m_cover->songhash() == hash && !m_cover->filePath().isEmpty())
            session.artUrl = QUrl::fromLocalFile(m_cover->filePath());
    }
    // Muting reports 0, and otherwise a volume of 80 becomes 0.8.
    session.volume = m_player->muted() ? 0.0 : m_player->volume() / 100.0;
    session.rate = m_player->speed();
    switch (m_player->playMode()) {
    case PlayOrder::RepeatOne:
        session.loop = MediaSession::Loop::Track;
        break;
    case PlayOrder::StopAfterList:
        session.loop = MediaSession::Loop::None;
        break;
    // Shuffle plays through the whole list, so it is reported as shuffled with playlist looping.
    case PlayOrder::Shuffle:
        session.shuffle = true;
        session.loop = MediaSession::Loop::Playlist;
        break;
    default:
        session.loop = MediaSession::Loop::Playlist;
        break;
    }
    session.canGoNext = m_controls.canGoNext();
    session.canGoPrevious = m_controls.canGoPrevious();
    session.canPlay = m_controls.canPlay();
    // Pausing is offered exactly when playing is.
    session.canPause = session.canPlay;
    session.canSeek = m_controls.canSeek();
    return session;
}

void NowPlayingMediaController::refresh()
{
    // A direct call also cancels any pending timer refresh, so no duplicate update follows.
    m_refresh.stop();
    m_mediaControls->update(session());
}

void NowPlayingMediaController::restartPositionClock()
{
    // The clock counts from this position, which is the starting point for the next expected
    // value.
    m_lastPositionMs = m_player->playerEngine()->position();
    m_positionClock.start();
}

void NowPlayingMediaController::followPosition(qint64 positionMs)
{
    const PlayerEngine *engine = m_player->playerEngine();
    qint64 expected = m_lastPositionMs;
    // The expected position advances only while playing. For example, 10000 ms plus 2000 ms
    // elapsed at rate 1.5 gives 13000 ms.
    if (engine->playbackState() == QMediaPlayer::PlayingState && m_positionClock.isValid())
        expected += static_cast<qint64>(static_cast<double>(m_positionClock.elapsed())
                                        * engine->playbackRate());
    m_lastPositionMs = positionMs;
    m_positionClock.start();
    // A song that ends, or another one being loaded, goes back to the start
    // on its own.
    if (engine->playbackState() == QMediaPlayer::StoppedState
        || m_positionTrack != m_player->currentSonghash())
        return;
    // A report of 20000 ms against 13000 ms expected is 7000 ms off, more than 1500. It is
    // announced as a seek, in microseconds.
    if (std::abs(positionMs - expected) > seekToleranceMs)
        m_mediaControls->announceSeek(positionMs * 1000);
}

void NowPlayingMediaController::seekBy(qint64 offsetUs)
{
    if (!m_controls.canSeek())
        return;
    // The offset arrives in microseconds and may be negative. A target before 0 seeks to 0, and
    // one at or past the length skips to the next song.
    const qint64 target = m_player->playerEngine()->position() + offsetUs / 1000;
    if (target >= lengthMs())
        m_controls.next();
    else
        m_controls.seek(qMax<qint64>(0, target));
}

void NowPlayingMediaController::seekTo(const QString &trackId, qint64 positionUs)
{
    // A request meant for a song that is no longer current is stale.
    if (!m_controls.canSeek() || trackId != trackIdOf(m_player->currentSonghash()))
        return;
    // Positions before 0 or beyond the length are ignored rather than clamped.
    if (positionUs < 0 || positionUs / 1000 > lengthMs())
        return;
    m_controls.seek(positionUs / 1000);
}

void NowPlayingMediaController::setVolume(double volume)
{
    // The level is clamped to 0..1 and scaled to a percentage, so 0.456 becomes 46. A non-zero
    // level also lifts mute, and 0 leaves mute as it is.
    const int level = qRound(qBound(0.0, volume, 1.0) * 100);
    if (level > 0 && m_player->muted())
        m_player->setMuted(false);
    m_player->setVolume(level);
}

void NowPlayingMediaController::setRate(double rate)
{
    // A rate of 0 or less is treated as a pause request, not a speed.
    if (rate <= 0) {
        m_controls.pause();
        return;
    }
    if (rate < MediaControls::minimumRate || rate > MediaControls::maximumRate)
        return;
    // The player offers only fixed speeds, so the closest one is chosen; on a tie the earlier one
    // stays. With speeds 1.0 and 1.25, a rate of 1.1 gives 1.0.
    const QList<double> speeds = PlaybackSettings::speeds();
    double nearest = speeds.first();
    for (double speed : speeds) {
        if (std::abs(speed - rate) < std::abs(nearest - rate))
            nearest = speed;
    }
    m_player->setSpeed(nearest);
}

void NowPlayingMediaController::setLoop(MediaSession::Loop loop)
{
    switch (loop) {
    case MediaSession::Loop::None:
        m_player->setPlayMode(PlayOrder::StopAfterList);
        break;
    case MediaSession::Loop::Track:
        m_player->setPlayMode(PlayOrder::RepeatOne);
        break;
    // Asking for playlist looping while shuffling keeps shuffle.
    case MediaSession::Loop::Playlist:
        // Shuffling goes round the whole list already.
        if (m_player->playMode() != PlayOrder::Shuffle)
            m_player->setPlayMode(PlayOrder::ListLoop);
        break;
    }
}

void NowPlayingMediaController::setShuffle(bool shuffle)
{
    if (shuffle)
        m_player->setPlayMode(PlayOrder::Shuffle);
    else if (m_player->playMode() == PlayOrder::Shuffle)
        m_player->setPlayMode(PlayOrder::ListLoop);
}
