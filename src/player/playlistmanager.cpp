/*
 * Exposes the playlist and playback to the UI, and wires together the queue, the shared playback
 * state, the song loader with its engine and cache streamer, the lyrics, the cover color, together
 * mode, settings, sleep timer and output. A song is chosen by index through playIndex(): a cached
 * copy first, otherwise its stored URL, otherwise a URL fetched by hash. Each start takes a loader
 * token, and deferred callbacks act only while that token is still current. Errors go first
 * through a one-time address refresh, then through PlaybackRecovery, which repairs, checks a
 * damaged cache file or gives up and moves on.
 */
#include "playlistmanager.h"

#include "core/durationtext.h"
#include "core/logging.h"
#include "core/songrecord.h"
#include "growingfiledevice.h"
#include "togetherplayback.h"

#include <algorithm>

#include <QFileInfo>
#include <QTimer>

namespace {
constexpr int advanceDelayMs = 200;
constexpr int damagedCheckDelayMs = 200;
} // namespace

// m_engine and m_streamer are taken from the loader, so they depend on m_loader being constructed
// before them.
PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
    , m_queue(new PlayQueue(this))
    , m_state(new PlaybackState(this))
    , m_loader(new SongLoader(&m_network, this))
    , m_engine(m_loader->engine())
    , m_streamer(m_loader->streamer())
    , m_cover(new CoverColor(&m_network, this))
    , m_lyrics(new LyricsController(
          &m_network,
          [this](const QString &songhash, const QString &lyric) {
              // Lyrics found later are stored in the queue entry with this hash.
              return m_queue->setLyric(songhash, lyric);
          },
          this))
    , m_together(new TogetherPlayback(m_queue, m_loader, m_state, this))
    , m_settings(new PlaybackSettings(this))
    , m_sleep(new SleepTimer(this))
    , m_output(new PlaybackOutput(m_settings, m_sleep, m_loader, this))
{
    connect(m_state, &PlaybackState::pausedChanged, this, &PlaylistManager::isPausedChanged);
    connect(m_streamer, &CacheStreamer::downloadCompleted, this,
            &PlaylistManager::cacheFileCompleted);
    connect(m_streamer, &CacheStreamer::downloadFailed, this, &PlaylistManager::cacheFileFailed);
    connect(m_together, &TogetherPlayback::roomSongStarted, this, [this](const SongInfo &song) {
        updateDominantColor(song.union_cover);
        emit currentSongChanged();
        m_lyrics->roomSongBecameCurrent(song.songhash);
    });
    // The queue reads the current fraction through this, so it can store the position with the
    // playlist.
    m_queue->setPositionSource([this] { return m_percent; });
    connect(m_queue, &PlayQueue::currentIndexChanged, this, &PlaylistManager::currentIndexChanged);
    connect(m_queue, &PlayQueue::currentSongChanged, this, &PlaylistManager::currentSongChanged);
    connect(m_queue, &PlayQueue::playlistUpdated, this, &PlaylistManager::playlistUpdated);
    connect(m_queue, &PlayQueue::togetherplaylistUpdated, this,
            &PlaylistManager::togetherplaylistUpdated);
    connect(m_queue, &PlayQueue::recentPlaylistUpdated, this,
            &PlaylistManager::recentPlaylistUpdated);
    connect(m_queue, &PlayQueue::playlistUpdated, this, &PlaylistManager::syncOrder);
    // In together mode the queue's index is the room's, and the local play order does not follow
    // it.
    connect(m_queue, &PlayQueue::currentIndexChanged, this, [this](int index) {
        if (type() == Normal)
            m_order.songStarted(index);
    });
    // Left behind by downloads of a run that crashed or was killed.
    AudioCache::removeOrphanedParts();
    // The saved playlist and recent list are loaded before the order is set, so the order starts
    // at the restored current index.
    loadPlaylistFromCache();
    m_queue->loadRecent();
    m_order.setMode(m_settings->playMode(), currentIndex());

    connect(m_settings, &PlaybackSettings::volumeChanged, this, &PlaylistManager::volumeChanged);
    connect(m_settings, &PlaybackSettings::mutedChanged, this, &PlaylistManager::mutedChanged);
    connect(m_output, &PlaybackOutput::speedChanged, this, &PlaylistManager::speedChanged);
    // Entering together mode makes the output run at speed 1.0; leaving it restores the chosen
    // speed.
    connect(this, &PlaylistManager::playlist_typeChanged, this,
            [this] { m_output->setTogether(type() == Together); });
    connect(m_settings, &PlaybackSettings::playModeChanged, this, [this] {
        // In together mode the order gets -1 as the current song.
        m_order.setMode(m_settings->playMode(), type() == Normal ? currentIndex() : -1);
        emit playModeChanged();
    });
    connect(m_sleep, &SleepTimer::stateChanged, this, &PlaylistManager::followSongForSleep);
    // The sleep timer ending pauses playback; it never stops or unloads the song.
    connect(m_sleep, &SleepTimer::expired, this, [this] { pauseOrResume(true); });

    connect(m_engine, &PlayerEngine::mediaStatusChanged, this, &PlaylistManager::handleMediaStatus);
    connect(m_engine, &PlayerEngine::positionChanged, this, &PlaylistManager::handlePosition);
    connect(m_lyrics, &LyricsController::linesChanged, this, &PlaylistManager::parlyricsuc);
    connect(m_lyrics, &LyricsController::currentLineChanged, this,
            &PlaylistManager::currlyricChanged);
    connect(m_engine, &PlayerEngine::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                // Also reported from inside setSource(): handled once the caller is
                // done, and only while the song that caused it is still current.
                const quint64 token = m_loader->token();
                QTimer::singleShot(0, this, [this, token, error, text] {
                    if (m_loader->isCurrent(token))
                        handleMediaError(error, text);
                });
            });

    connect(m_streamer, &CacheStreamer::downloadProgressChanged, this,
            &PlaylistManager::downloadProgressChanged);
    connect(m_streamer, &CacheStreamer::isBufferingChanged, this,
            &PlaylistManager::isBufferingChanged);
    // The path is empty when the stream does not go through a cache file.
    connect(m_loader, &SongLoader::streamStarted, this,
            [this](const SongInfo &song, const QString &path, bool playing) {
                onStreamStarted(song, playing);
                if (!path.isEmpty())
                    qCDebug(lcPlayer) << "开始播放边下边播:" << path;
            });
    connect(m_streamer, &CacheStreamer::streamBrokeOff, this, [this] {
        // A fresh address is tried once before the broken download counts as a failure.
        if (refreshAddress(true))
            return;
        // The source is reported as local, since a broken download was being read from a cache
        // file.
        const PlaybackRecovery::Action action = m_recovery.onBrokenDownload(
            { type() == Together, true, hasCurrent() && !currentSong().url.isEmpty() });
        if (action == PlaybackRecovery::Action::Repair)
            repairAt(currentSong(), m_engine->position());
        else if (action == PlaybackRecovery::Action::GiveUp)
            giveUp();
    });
    connect(m_cover, &CoverColor::colorFound, this, [this](const QString &name) {
        m_dominantColor = name;
        emit dominantColorChanged();
    });
}

PlaylistManager::~PlaylistManager()
{
    // The loader goes before the remaining children, which QObject deletes after this destructor.
    // The pointer is then set to null.
    delete m_loader;
    m_loader = nullptr;
}

SongInfo PlaylistManager::makeSong(const QString &title, const QString &songhash,
                                   const QString &singername, const QString &union_cover,
                                   const QString &album_name, const QString &duration)
{
    return SongRecord::make(title, songhash, singername, union_cover, album_name, duration);
}

// ---- queue ----------------------------------------------------------------

bool PlaylistManager::addSong(const QString &title, const QString &songhash,
                              const QString &singername, const QString &union_cover,
                              const QString &album_name, const QString &duration)
{
    return m_queue->add(makeSong(title, songhash, singername, union_cover, album_name, duration));
}

void PlaylistManager::addSongNext(const QString &title, const QString &songhash,
                                  const QString &singername, const QString &union_cover,
                                  const QString &album_name, const QString &duration)
{
    m_queue->addNext(makeSong(title, songhash, singername, union_cover, album_name, duration));
}

void PlaylistManager::addandplay(const QString &title, const QString &url,
                                 const QString &singername, const QString &union_cover,
                                 const QString &album_name, const QString &duration)
{
    // The second argument is used as the song's hash both for adding the song and for choosing it.
    addSong(title, url, singername, union_cover, album_name, duration);
    playSongbyhasg(url);
}

void PlaylistManager::setPlaylistType(int newType)
{
    if (newType == type())
        return;
    if (newType == Together) {
        // Entering a room pauses the local song first; the room decides what plays next.
        m_loader->pause();
        setPausedAndNotify(true);
        m_queue->enterRoom();
    } else if (newType == Normal) {
        clearLastTogetherHash();
        // A negative result means no song to go back to, so the player is unloaded.
        const int restored = m_queue->leaveRoom();
        if (restored >= 0)
            loadSongPaused(restored);
        else
            unloadSong();
    }
    emit playlistUpdated();
    emit playlist_typeChanged();
}

// ---- playback settings ---------------------------------------------------

void PlaylistManager::setSpeed(double speed)
{
    // Speed requests are dropped in together mode, where the output stays at 1.0.
    if (type() == Together)
        return;
    if (!m_settings->setSpeed(speed))
        qCWarning(lcPlayer) << "不支持的播放速度:" << speed;
}

void PlaylistManager::setPlayMode(int mode)
{
    if (mode >= 0 && mode < PlayOrder::modeCount)
        m_settings->setPlayMode(static_cast<PlayOrder::Mode>(mode));
}

void PlaylistManager::syncOrder()
{
    QStringList hashes;
    // Only the user's own list feeds the play order, never the room's list.
    for (const SongInfo &song : m_queue->user())
        hashes.append(song.songhash);
    m_order.setQueue(hashes);
}

// ---- choosing songs -------------------------------------------------------

void PlaylistManager::playNext()
{
    // In together mode the queue's own neighbours are used. Otherwise the play order decides, and
    // false tells it the user asked, not the song ending.
    if (type() == Together)
        playSongbyindex(m_queue->nextIndex());
    else
        playSongbyindex(m_order.next(currentIndex(), false));
}

void PlaylistManager::playPrevious()
{
    if (type() == Together)
        playSongbyindex(m_queue->previousIndex());
    else
        playSongbyindex(m_order.previous(currentIndex()));
}

void PlaylistManager::advanceAfterEnd()
{
    // The true flag marks a natural end, so the order may answer -1 at the end of a list that does
    // not loop.
    const int next = m_order.next(currentIndex(), true);
    if (next < 0) {
        qCInfo(lcPlayer) << "列表已播放完毕";
        return;
    }
    playSongbyindex(next);
}

void PlaylistManager::playSongbyhasg(const QString &songhash)
{
    const int index = m_queue->indexOf(songhash);
    if (index >= 0)
        playIndex(index, LyricLookup::Entry::PlayByHash);
}

void PlaylistManager::playIndex(int index, LyricLookup::Entry entry)
{
    // An out-of-range index is only logged.
    if (!m_queue->isInside(index)) {
        qCDebug(lcPlayer) << "索引出错！";
        return;
    }
    const SongInfo song = activeList().at(index);
    // The token from begin() makes callbacks of any earlier start stale.
    const quint64 token = m_loader->begin();
    m_giveUpsInARow = 0;
    // A song without an address gets a fresh one here, so no extra refresh is due on its first
    // error.
    m_addressRefreshed = song.url.isEmpty();
    // A cached copy wins over any address. If it plays, the song is already current and added to
    // the recent list.
    if (!playFromCache(song, index)) {
        if (!song.url.isEmpty()) {
            qCDebug(lcPlayer) << "已有url，直接播放";
            m_queue->setCurrent(index);
            startPlayback(song);
        } else {
            const QString hash = song.songhash;
            m_loader->fetchUrl(hash, [this, hash, token](const QString &url) {
                if (url.isEmpty()) {
                    qCWarning(lcPlayer) << "获取播放 URL 失败";
                    return;
                }
                m_queue->setUrl(hash, url);
                // Another song chosen meanwhile keeps playing.
                const int row = m_queue->indexOf(hash);
                // If the user chose another song, or the song left the queue while the address was
                // fetched, nothing starts.
                if (!m_loader->isCurrent(token) || row < 0)
                    return;
                m_queue->setCurrent(row);
                startPlayback(activeList().at(row));
            });
        }
    }
    // Lyrics follow the chosen song at once, even before its address arrives.
    m_lyrics->songBecameCurrent(song, entry);
}

// ---- play, pause, seek ----------------------------------------------------

void PlaylistManager::playstop()
{
    // While buffering the player is held, but the user sees a playing song.
    if (m_engine->isPlaying() || (isBuffering() && !isPaused())) {
        // Pausing also covers the buffering case, so the button turns back to play.
        m_loader->pause();
        setPausedAndNotify(true);
    } else if (!m_engine->hasSource()) {
        qCDebug(lcPlayer) << "没设置URL，无法播放!";
    } else {
        // play() returns false without an audio output, and the song then shows as paused.
        setPausedAndNotify(!m_loader->play());
    }
}

void PlaylistManager::setposistion(float positionvalue)
{
    // The fraction is taken of the current duration: 0.25 of a 200,000 ms song seeks to 50,000 ms.
    seekTo(static_cast<qint64>(static_cast<float>(m_engine->duration()) * positionvalue));
}

void PlaylistManager::seekBy(qint64 offsetMs)
{
    const qint64 length = m_engine->duration();
    // The target is clamped to the song, so skipping back 10 s at 5 s lands at 0.
    if (length > 0)
        seekTo(std::clamp(m_engine->position() + offsetMs, qint64(0), length));
}

void PlaylistManager::seekTo(qint64 target)
{
    // While paused with a source, a successful seek starts playing, and paused follows play()'s
    // result. A seek answering false is counted as not paused.
    if (m_engine->isPlaying()) {
        m_loader->seek(target);
    } else if (m_engine->hasSource()) {
        // A seek into the part still downloading resumes on its own.
        setPausedAndNotify(m_loader->seek(target) ? !m_loader->play() : false);
    } else {
        qCDebug(lcPlayer) << "未在播放状态且无有效源";
    }
}

void PlaylistManager::pauseOrResume(bool pause)
{
    // Buffering while not paused counts as playing, so pause(true) during a stall still pauses.
    const bool playing = m_engine->isPlaying() || (isBuffering() && !isPaused());
    if (pause && playing) {
        m_loader->pause();
        setPausedAndNotify(true);
    } else if (!pause && !playing) {
        setPausedAndNotify(!m_loader->play());
    }
}

void PlaylistManager::seekToFraction(double fraction)
{
    m_loader->seekToFraction(fraction);
}

// ---- sources --------------------------------------------------------------

bool PlaylistManager::playFromCache(const SongInfo &song, int index)
{
    bool playing = false;
    // playCached() reports through playing whether playback really started, and that result
    // decides the paused state.
    if (!m_loader->playCached(song, &playing))
        return false;
    m_queue->setCurrent(index);
    updateDominantColor(song.union_cover);
    emit currentSongChanged();
    setPausedAndNotify(!playing);
    qCDebug(lcPlayer) << "正在播放:" << song.title << "(" << song.url << ")";
    // Songs without a hash are not recorded in the recent list.
    if (!song.songhash.isEmpty())
        addToRecent(song);
    return true;
}

void PlaylistManager::startPlayback(const SongInfo &song)
{
    if (!song.songhash.isEmpty())
        addToRecent(song);
    // Shown at once, not only when enough of it has arrived to play.
    updateDominantColor(song.union_cover);
    emit currentSongChanged();
    // A cache file that cannot be created leaves the song current but paused, with an error shown.
    if (!m_loader->stream(song)) {
        setPausedAndNotify(true);
        emit playbackError(
            tr("无法播放《%1》：缓存文件无法创建（%2）").arg(song.title, m_loader->errorString()));
    }
}

void PlaylistManager::onStreamStarted(const SongInfo &song, bool playing)
{
    setPausedAndNotify(!playing);
    qCDebug(lcPlayer) << "正在播放:" << song.title << "(" << song.url << ")";
}

void PlaylistManager::loadSongPaused(int index)
{
    if (!m_queue->isInside(index))
        return;
    m_queue->setCurrent(index);
    const SongInfo song = activeList().at(index);
    // As in playIndex(), a song without an address needs no extra refresh after its first fetch.
    m_addressRefreshed = song.url.isEmpty();
    m_lyrics->songBecameCurrent(song, LyricLookup::Entry::LoadPaused);
    const QString hash = song.songhash;
    // The loader fetches the address if needed. The callback stores it in the queue under the
    // captured hash.
    m_loader->loadPaused(song, [this, hash](const QString &url) { m_queue->setUrl(hash, url); });
    updateDominantColor(song.union_cover);
    emit currentSongChanged();
    setPausedAndNotify(true);
}

void PlaylistManager::unloadSong()
{
    // The progress and duration shown are reset to zero along with the lyrics, and the song shows
    // as paused.
    m_loader->unload();
    m_percent = 0;
    m_percentstr = DurationText::fromSeconds(0);
    m_duration = DurationText::fromSeconds(0);
    emit percentChanged();
    emit durationChanged();
    m_lyrics->clear();
    setPausedAndNotify(true);
}

// ---- player signals -------------------------------------------------------

void PlaylistManager::handlePosition(qint64 position)
{
    // After the end, positions are ignored so the bar does not jump.
    if (m_engine->mediaStatus() == QMediaPlayer::EndOfMedia)
        return;
    const qint64 length = m_engine->duration();
    if (length <= 0)
        return;
    // Any real progress shows the list still plays, which resets the count of songs given up in a
    // row.
    if (position > 0)
        m_giveUpsInARow = 0;
    // For example, 50,000 ms into a 200,000 ms song gives 0.25.
    m_percent = static_cast<float>(position) / static_cast<float>(length);
    m_percentstr = DurationText::fromSeconds(position / 1000);
    emit percentChanged();
    m_loader->followPosition(m_percent);
    m_lyrics->followPosition(position);
    followSongForSleep();
}

void PlaylistManager::followSongForSleep()
{
    const qint64 length = m_engine->duration();
    // The time left is converted to wall-clock time: 50,000 ms left at speed 1.5 is 33,333 ms.
    if (m_sleep->atSongEnd() && length > 0) {
        const auto left = static_cast<double>(length - m_engine->position());
        m_sleep->followSong(static_cast<qint64>(left / speed()));
    }
}

void PlaylistManager::handleMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadedMedia) {
        const qint64 length = m_engine->duration();
        m_duration = DurationText::fromSeconds(length / 1000);
        emit durationChanged();
        // A room position waiting for this song is applied once the song has loaded, as a fraction
        // of its now known length.
        if (type() == Together && m_state->pendingSeek() > 0) {
            const auto target
                = static_cast<qint64>(static_cast<double>(length) * m_state->takePendingSeek());
            const quint64 token = m_loader->token();
            // The seek runs on the next event loop turn, and only if no other song has been
            // started meanwhile.
            QTimer::singleShot(0, this, [this, token, target] {
                if (m_loader->isCurrent(token))
                    m_loader->seek(target);
            });
        }
        return;
    }
    // An end without a source comes from unloading and is not a song end.
    if (status != QMediaPlayer::EndOfMedia || !m_engine->hasSource())
        return;
    if (const GrowingFileDevice *device = m_engine->growingFile()) {
        // The end of a download that broke off is no end of the song; the
        // broken download is being repaired.
        if (device->file()->state() != GrowingFile::State::Complete)
            return;
    }
    setPausedAndNotify(true);
    // songEnded() tells whether the sleep timer stops playback at this end.
    const bool sleepNow = m_sleep->songEnded();
    // In together mode the room chooses the next song, so the local list does not advance.
    if (type() != Normal)
        return;
    if (sleepNow) {
        // Play, when pressed again, goes on with the list.
        const int next = m_order.next(currentIndex(), true);
        if (next >= 0)
            loadSongPaused(next);
        return;
    }
    // Advancing is delayed by 200 ms rather than done inside the status signal.
    QTimer::singleShot(advanceDelayMs, this, [this] { advanceAfterEnd(); });
}

void PlaylistManager::handleMediaError(QMediaPlayer::Error error, const QString &errorString)
{
    // For a remote source, an error first tries one fresh address, unless a repair is running. The
    // song resumes afterwards only if it was playing.
    if (!m_recovery.isRepairing() && !m_engine->isLocalFile() && refreshAddress(!isPaused())) {
        qCWarning(lcPlayer) << "播放出错:" << errorString;
        return;
    }
    const PlaybackRecovery::Situation situation { type() == Together, m_engine->isLocalFile(),
                                                  hasCurrent() && !currentSong().url.isEmpty() };
    switch (m_recovery.onError(error, errorString, situation)) {
    case PlaybackRecovery::Action::Ignore:
        return;
    // The file's size is taken now and passed on, so the later check sees the size at the time of
    // the error.
    case PlaybackRecovery::Action::CheckDamagedFile: {
        const QString path = m_engine->localFilePath();
        const qint64 size = QFileInfo(path).size();
        QTimer::singleShot(damagedCheckDelayMs, this,
                           [this, path, size] { checkDamagedCache(path, size); });
        return;
    }
    case PlaybackRecovery::Action::Repair:
        // The repair reopens the stream at the position where it failed.
        repairAt(currentSong(), m_engine->position());
        return;
    case PlaybackRecovery::Action::GiveUp:
        giveUp();
        return;
    }
}

void PlaylistManager::repairAt(const SongInfo &song, qint64 position)
{
    // The song shows as paused until the reopened stream reports it plays.
    setPausedAndNotify(true);
    // The callback always clears the repairing flag, even when reopening failed, so later errors
    // are handled again.
    m_loader->reopenLater(QUrl(song.url), position, [this](bool reopened, bool playing) {
        m_recovery.repairStarted();
        if (reopened)
            setPausedAndNotify(!playing);
    });
}

bool PlaylistManager::refreshAddress(bool resume)
{
    // Only once per song, only in normal mode, and only for a current song that has an address.
    if (m_addressRefreshed || type() != Normal || !hasCurrent() || currentSong().url.isEmpty())
        return false;
    // A stored address may have expired: one fresh address is asked for
    // before the failure counts.
    m_addressRefreshed = true;
    const SongInfo song = currentSong();
    const qint64 position = m_engine->position();
    qCInfo(lcPlayer) << "播放地址可能已失效，重新获取:" << song.title;
    // Unloading gives a new token, which makes callbacks of the old stream stale.
    const quint64 token = m_loader->unload();
    setPausedAndNotify(true);
    m_loader->fetchUrl(song.songhash, [this, token, song, position, resume](const QString &url) {
        if (!url.isEmpty())
            m_queue->setUrl(song.songhash, url);
        const int row = m_queue->indexOf(song.songhash);
        // The fresh address is stored even if the user has moved on. Playback only continues for
        // the same song, still in normal mode.
        if (!m_loader->isCurrent(token) || type() != Normal || row < 0)
            return;
        if (url.isEmpty()) {
            qCWarning(lcPlayer) << "获取播放 URL 失败";
            giveUp();
            return;
        }
        // The new address is written out with the playlist.
        m_queue->save();
        const SongInfo fresh = activeList().at(row);
        // Not resuming loads the song paused. Resuming at a position reopens there, and resuming
        // from the start streams anew.
        if (!resume)
            m_loader->loadPaused(fresh, [](const QString &) {});
        else if (position > 0)
            m_loader->reopenLater(QUrl(url), position, [this](bool reopened, bool playing) {
                if (reopened)
                    setPausedAndNotify(!playing);
            });
        else
            startPlayback(fresh);
    });
    return true;
}

void PlaylistManager::giveUp()
{
    setPausedAndNotify(true);
    // Every song of the list failed in turn: stop instead of going round.
    if (++m_giveUpsInARow > activeList().size()) {
        qCWarning(lcPlayer) << "列表中的歌曲均无法播放，停止跳过";
        return;
    }
    // The next song wraps to the first at the end of the list. When the only song (index 0) fails,
    // it stays as it is.
    int next = currentIndex() + 1;
    const int size = int(activeList().size());
    if (next >= size) {
        if (currentIndex() == 0)
            return;
        next = 0;
    }
    // The next song is loaded paused, so a list of failing songs does not keep playing itself.
    if (next < size) {
        m_queue->setCurrent(next);
        loadSongPaused(next);
    }
}

void PlaylistManager::checkDamagedCache(const QString &path, qint64 size)
{
    m_together->checkDamagedCache(path, size);
}

void PlaylistManager::setTogetherPlaylist(const QJsonArray &items)
{
    m_together->setTogetherPlaylist(items);
}

void PlaylistManager::playTogetherSongFromServer(const SongInfo &song)
{
    m_together->playRoomSong(song);
}

// ---- persistence ----------------------------------------------------------

void PlaylistManager::loadPlaylistFromCache()
{
    // A negative result means no saved position, which keeps the restore switched off.
    const float restore = m_queue->load();
    if (restore >= 0)
        m_restorePercent = restore;
}

void PlaylistManager::restoreLastPlayback()
{
    const float fraction = m_restorePercent;
    // The restore runs only in normal mode with a current song, and only once.
    if (fraction < 0 || type() != Normal || !m_queue->hasCurrent())
        return;
    m_restorePercent = -1.0f;
    // A song the user started before the restore ran stays as it is.
    if (m_loader->token() != 0)
        return;
    const int index = currentIndex();
    const SongInfo song = activeList().at(index);
    m_addressRefreshed = true; // the address is asked for afresh
    m_lyrics->songBecameCurrent(song, LyricLookup::Entry::Restore);
    updateDominantColor(song.union_cover);
    emit currentIndexChanged(index);
    emit currentSongChanged();
    // The loader restores the song at the saved fraction, and the callback shows it paused.
    m_loader->restore(song, fraction, [this] { setPausedAndNotify(true); });
}
