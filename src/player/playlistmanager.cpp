#include "playlistmanager.h"

#include "app/logging.h"
#include "app/servicerequest.h"
#include "audiocache.h"
#include "cachestreamer.h"
#include "covercolor.h"
#include "growingfiledevice.h"
#include "playerengine.h"
#include "playliststore.h"
#include "togetherplayback.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {
constexpr int recentLimit = 300;
constexpr int advanceDelayMs = 200;
constexpr int repairDelayMs = 50;
constexpr int damagedCheckDelayMs = 200;
} // namespace

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
    , m_engine(new PlayerEngine(this))
    , m_streamer(new CacheStreamer(m_engine, this))
    , m_cover(new CoverColor(&m_network, this))
    , m_together(std::make_unique<TogetherPlayback>(this))
{
    loadPlaylistFromCache();
    loadRecentList();

    QMediaPlayer *player = m_engine->player();
    connect(player, &QMediaPlayer::mediaStatusChanged, this, &PlaylistManager::handleMediaStatus);
    connect(player, &QMediaPlayer::positionChanged, this, &PlaylistManager::handlePosition);
    connect(&m_lyricParser, &LyricParser::parselyricsuc, this, &PlaylistManager::parselyricsuc);
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                // Also reported from inside setSource(): handled once the caller is
                // done, and only while the song that caused it is still current.
                const quint64 token = m_songToken;
                QTimer::singleShot(0, this, [this, token, error, text] {
                    if (token == m_songToken)
                        handleMediaError(error, text);
                });
            });

    connect(m_streamer, &CacheStreamer::downloadProgressChanged, this,
            &PlaylistManager::downloadProgressChanged);
    connect(m_streamer, &CacheStreamer::isBufferingChanged, this,
            &PlaylistManager::isBufferingChanged);
    connect(m_streamer, &CacheStreamer::playbackStarted, this,
            [this](const QString &path, bool playing) {
                onStreamStarted(playing);
                qCDebug(lcPlayer) << "开始播放边下边播:" << path;
            });
    connect(m_streamer, &CacheStreamer::streamBrokeOff, this, [this] {
        const PlaybackRecovery::Action action = m_recovery.onBrokenDownload(
            { m_type == Together, true, hasCurrent() && !currentSong().url.isEmpty() });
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
    // The player lets go of a growing file before the downloads are cancelled.
    m_engine->release();
    delete m_streamer;
    m_streamer = nullptr;
}

double PlaylistManager::downloadProgress() const
{
    return m_streamer->progress();
}

bool PlaylistManager::isBuffering() const
{
    return m_streamer->isBuffering();
}

qint64 PlaylistManager::bytesReceived() const
{
    return m_streamer->bytesReceived();
}

qint64 PlaylistManager::bytesTotal() const
{
    return m_streamer->bytesTotal();
}

QMediaPlayer *PlaylistManager::mediaPlayer() const
{
    return m_engine->player();
}

SongInfo PlaylistManager::currentSong() const
{
    return hasCurrent() ? activeList().at(m_currentIndex) : SongInfo();
}

SongInfo PlaylistManager::makeSong(const QString &title, const QString &songhash,
                                   const QString &singername, const QString &union_cover,
                                   const QString &album_name, const QString &duration)
{
    SongInfo song;
    song.title = title;
    song.songhash = songhash;
    song.singername = singername;
    song.union_cover = union_cover;
    song.album_name = album_name;
    song.duration = duration;
    return song;
}

void PlaylistManager::logActiveList() const
{
    const QList<SongInfo> &list = activeList();
    for (qsizetype i = 0; i < list.size(); ++i)
        qCDebug(lcPlayer) << "当前歌曲列表:" << i + 1 << list.at(i).title;
}

void PlaylistManager::setCurrentIndex(int index)
{
    m_currentIndex = index;
    emit currentIndexChanged(index);
}

void PlaylistManager::setPausedAndNotify(bool paused)
{
    m_isPaused = paused;
    emit isPausedChanged();
}

bool PlaylistManager::startPlayer()
{
    return m_engine->play();
}

// ---- queue ----------------------------------------------------------------

void PlaylistManager::addSong(const QString &title, const QString &songhash,
                              const QString &singername, const QString &union_cover,
                              const QString &album_name, const QString &duration)
{
    QList<SongInfo> &list = activeList();
    for (const SongInfo &song : std::as_const(list)) {
        if (song.songhash == songhash)
            return;
    }
    list.append(makeSong(title, songhash, singername, union_cover, album_name, duration));
    logActiveList();
    if (m_type == Normal) {
        savePlaylistCache();
        emit playlistUpdated();
    } else {
        emit togetherplaylistUpdated();
    }
}

void PlaylistManager::addSongNext(const QString &title, const QString &songhash,
                                  const QString &singername, const QString &union_cover,
                                  const QString &album_name, const QString &duration)
{
    for (const SongInfo &song : std::as_const(m_playlist)) {
        if (song.songhash == songhash)
            return;
    }
    const qsizetype position = qMin<qsizetype>(m_currentIndex + 1, m_playlist.size());
    m_playlist.insert(qMax<qsizetype>(0, position),
                      makeSong(title, songhash, singername, union_cover, album_name, duration));
    savePlaylistCache();
    emit playlistUpdated();
}

void PlaylistManager::addandplay(const QString &title, const QString &url,
                                 const QString &singername, const QString &union_cover,
                                 const QString &album_name, const QString &duration)
{
    addSong(title, url, singername, union_cover, album_name, duration);
    playSongbyhasg(url);
}

void PlaylistManager::removeSong(int index)
{
    QList<SongInfo> &list = activeList();
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    // The index is adjusted before the queue is written, so that the file
    // names the same current song.
    const int before = m_currentIndex;
    if (index == m_currentIndex)
        m_currentIndex = -1;
    else if (index < m_currentIndex)
        --m_currentIndex;
    if (m_type == Normal)
        savePlaylistCache();
    emit playlistUpdated();
    if (m_currentIndex != before)
        emit currentIndexChanged(m_currentIndex);
    if (index == before)
        emit currentSongChanged();
}

void PlaylistManager::clearPlaylist()
{
    activeList().clear();
    m_currentIndex = -1;
    if (m_type == Normal)
        savePlaylistCache();
    emit playlistUpdated();
    emit currentIndexChanged(-1);
    emit currentSongChanged();
}

// ---- choosing songs -------------------------------------------------------

void PlaylistManager::playSongbyindex(int index)
{
    playIndex(index, LyricOrigin::PlayByIndex);
}

void PlaylistManager::playSongbyhasg(const QString &songhash)
{
    const QList<SongInfo> &list = activeList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).songhash == songhash) {
            playIndex(int(i), LyricOrigin::PlayByHash);
            return;
        }
    }
}

void PlaylistManager::playIndex(int index, LyricOrigin origin)
{
    if (index < 0 || index >= activeList().size()) {
        qCDebug(lcPlayer) << "索引出错！";
        return;
    }
    const SongInfo song = activeList().at(index);
    const quint64 token = beginSong();
    m_giveUpsInARow = 0;
    if (!playFromCache(song, index)) {
        if (!song.url.isEmpty()) {
            qCDebug(lcPlayer) << "已有url，直接播放";
            setCurrentIndex(index);
            startPlayback(song);
        } else {
            const QString hash = song.songhash;
            fetchSongUrl(hash, [this, index, hash, token](const QString &url) {
                if (url.isEmpty()) {
                    qCWarning(lcPlayer) << "获取播放 URL 失败";
                    return;
                }
                QList<SongInfo> &list = activeList();
                if (index >= list.size() || list.at(index).songhash != hash)
                    return;
                list[index].url = url;
                // Another song chosen meanwhile keeps playing.
                if (token != m_songToken)
                    return;
                setCurrentIndex(index);
                startPlayback(list.at(index));
            });
        }
    }
    lookUpLyrics(song, index, origin);
}

void PlaylistManager::playNext()
{
    const int next = m_currentIndex + 1 < activeList().size() ? m_currentIndex + 1 : 0;
    playSongbyindex(next);
}

void PlaylistManager::playPrevious()
{
    playSongbyindex(m_currentIndex <= 0 ? int(activeList().size()) - 1 : m_currentIndex - 1);
}

// ---- play, pause, seek ----------------------------------------------------

void PlaylistManager::playstop()
{
    // While buffering the player is held, but the user sees a playing song.
    if (m_engine->isPlaying() || (isBuffering() && !m_isPaused)) {
        m_engine->pause();
        m_streamer->cancelBuffering();
        m_isPaused = true;
    } else if (!m_engine->hasSource()) {
        qCDebug(lcPlayer) << "没设置URL，无法播放!";
        return;
    } else {
        m_isPaused = !startPlayer();
    }
    emit isPausedChanged();
}

void PlaylistManager::setposistion(float positionvalue)
{
    const auto target
        = static_cast<qint64>(static_cast<float>(m_engine->duration()) * positionvalue);
    if (m_engine->isPlaying()) {
        m_streamer->seek(target);
    } else if (m_engine->hasSource()) {
        if (m_streamer->seek(target))
            m_isPaused = !startPlayer();
        else
            m_isPaused = false;
        emit isPausedChanged();
    } else {
        qCDebug(lcPlayer) << "未在播放状态且无有效源";
    }
}

void PlaylistManager::pauseOrResume(bool pause)
{
    const bool playing = m_engine->isPlaying() || (isBuffering() && !m_isPaused);
    if (pause && playing) {
        m_engine->pause();
        m_streamer->cancelBuffering();
        setPausedAndNotify(true);
    } else if (!pause && !playing) {
        setPausedAndNotify(!startPlayer());
    }
}

void PlaylistManager::seekToFraction(double fraction)
{
    const qint64 length = m_engine->duration();
    if (length > 0)
        m_streamer->seek(static_cast<qint64>(static_cast<double>(length) * fraction));
}

void PlaylistManager::setPendingSeekFraction(double fraction)
{
    m_pendingSeekFraction = fraction;
}

// ---- modes ----------------------------------------------------------------

void PlaylistManager::setPlaylistType(int newType)
{
    if (newType == m_type)
        return;
    if (newType == Together) {
        m_engine->pause();
        m_streamer->cancelBuffering();
        setPausedAndNotify(true);
        m_savedIndex = m_currentIndex;
        m_savedPercent = m_percent;
        m_type = Together;
        m_currentIndex = -1;
        emit currentIndexChanged(-1);
        emit currentSongChanged();
    } else if (newType == Normal) {
        m_type = Normal;
        m_lastTogetherHash.clear();
        if (m_savedIndex >= 0 && m_savedIndex < m_playlist.size()) {
            m_currentIndex = m_savedIndex;
            loadSongPaused(m_savedIndex);
        } else {
            emit currentSongChanged();
        }
    }
    emit playlistUpdated();
    emit playlist_typeChanged();
}

// ---- sources --------------------------------------------------------------

bool PlaylistManager::ensureCacheDir()
{
    return AudioCache::ensureDirectory();
}

QString PlaylistManager::cacheFilePath(const SongInfo &song)
{
    return AudioCache::filePath(song);
}

QString PlaylistManager::formatTime(qint64 ms)
{
    if (ms < 1)
        return QStringLiteral("00:00");
    const qint64 seconds = (ms / 1000) % 3600;
    const int minutes = int(seconds / 60);
    const int rest = int(seconds % 60);
    const QChar text[5] = { QChar(u'0' + minutes / 10), QChar(u'0' + minutes % 10), QChar(u':'),
                            QChar(u'0' + rest / 10), QChar(u'0' + rest % 10) };
    return QString(text, 5);
}

void PlaylistManager::fetchSongUrl(const QString &songhash, UrlCallback callback)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hash"), songhash);
    QNetworkReply *reply
        = m_network.get(ServiceRequest::get(ServiceRequest::songUrlEndpoint(query)));
    connect(reply, &QNetworkReply::finished, this, [reply, callback = std::move(callback)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcPlayer) << "请求失败:" << reply->errorString();
            callback(QString());
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        if (!document.isObject()) {
            callback(QString());
            return;
        }
        callback(document.object().value(QLatin1String("url")).toArray().at(0).toString());
    });
}

bool PlaylistManager::playFromCache(const SongInfo &song, int index)
{
    ensureCacheDir();
    const QString path = cacheFilePath(song);
    if (!QFileInfo(path).isFile())
        return false;
    qCDebug(lcPlayer) << "缓存文件已存在，直接播放:" << path;
    beginSong();
    m_streamer->detach();
    m_engine->setLocalFile(path);
    const bool playing = startPlayer();
    m_streamer->reset(false);
    m_isPaused = !playing;
    m_currentIndex = index;
    updateDominantColor(song.union_cover);
    emit currentIndexChanged(index);
    emit currentSongChanged();
    emit isPausedChanged();
    qCDebug(lcPlayer) << "正在播放:" << song.title << "(" << song.url << ")";
    if (!song.songhash.isEmpty())
        addToRecent(song);
    return true;
}

void PlaylistManager::startPlayback(const SongInfo &song)
{
    beginSong();
    if (!song.songhash.isEmpty())
        addToRecent(song);
    m_streamer->detach();
    m_engine->release();
    m_streamer->reset(true);
    ensureCacheDir();
    const QString path = cacheFilePath(song);
    m_streamingSong = song;
    if (QFileInfo(path).isFile()) {
        qCDebug(lcPlayer) << "缓存文件已存在，直接播放:" << path;
        m_engine->setLocalFile(path);
        onStreamStarted(startPlayer());
        return;
    }
    m_streamer->download(QUrl(song.url), path);
}

void PlaylistManager::onStreamStarted(bool playing)
{
    m_isPaused = !playing;
    updateDominantColor(m_streamingSong.union_cover);
    emit currentSongChanged();
    emit isPausedChanged();
    qCDebug(lcPlayer) << "正在播放:" << m_streamingSong.title << "(" << m_streamingSong.url << ")";
}

void PlaylistManager::loadSongPaused(int index)
{
    if (index < 0 || index >= activeList().size())
        return;
    const quint64 token = beginSong();
    setCurrentIndex(index);
    const SongInfo song = activeList().at(index);
    lookUpLyrics(song, index, LyricOrigin::LoadPaused);

    m_streamer->detach();
    m_engine->release();
    m_streamer->reset(false);
    ensureCacheDir();
    const QString path = cacheFilePath(song);
    if (QFileInfo(path).isFile()) {
        m_engine->setLocalFile(path);
    } else if (!song.url.isEmpty()) {
        m_engine->setRemote(QUrl(song.url));
    } else {
        const QString hash = song.songhash;
        fetchSongUrl(hash, [this, index, hash, token](const QString &url) {
            if (url.isEmpty())
                return;
            QList<SongInfo> &list = activeList();
            if (index < list.size() && list.at(index).songhash == hash)
                list[index].url = url;
            if (index == m_currentIndex && token == m_songToken)
                m_engine->setRemote(QUrl(url));
        });
    }
    updateDominantColor(song.union_cover);
    m_isPaused = true;
    emit currentSongChanged();
    emit isPausedChanged();
}

// ---- player signals -------------------------------------------------------

void PlaylistManager::handlePosition(qint64 position)
{
    if (m_engine->mediaStatus() == QMediaPlayer::EndOfMedia)
        return;
    const qint64 length = m_engine->duration();
    if (length <= 0)
        return;
    if (position > 0)
        m_giveUpsInARow = 0;
    m_percent = static_cast<float>(position) / static_cast<float>(length);
    m_percentstr = formatTime(position);
    emit percentChanged();
    m_streamer->onPosition(m_percent);
    advanceLyrics(position);
}

void PlaylistManager::handleMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadedMedia) {
        const qint64 length = m_engine->duration();
        m_duration = formatTime(length);
        emit durationChanged();
        if (m_type == Together && m_pendingSeekFraction > 0) {
            const auto target
                = static_cast<qint64>(static_cast<double>(length) * m_pendingSeekFraction);
            m_pendingSeekFraction = 0;
            const quint64 token = m_songToken;
            QTimer::singleShot(0, this, [this, token, target] {
                if (token == m_songToken)
                    m_streamer->seek(target);
            });
        }
        return;
    }
    if (status != QMediaPlayer::EndOfMedia || !m_engine->hasSource())
        return;
    if (const GrowingFileDevice *device = m_engine->growingFile()) {
        // The end of a download that broke off is no end of the song; the
        // broken download is being repaired.
        if (device->file()->state() != GrowingFile::State::Complete)
            return;
    }
    setPausedAndNotify(true);
    if (m_type == Normal)
        QTimer::singleShot(advanceDelayMs, this, [this] { playNext(); });
}

void PlaylistManager::handleMediaError(QMediaPlayer::Error error, const QString &errorString)
{
    const PlaybackRecovery::Situation situation { m_type == Together, m_engine->isLocalFile(),
                                                  hasCurrent() && !currentSong().url.isEmpty() };
    switch (m_recovery.onError(error, errorString, situation)) {
    case PlaybackRecovery::Action::Ignore:
        return;
    case PlaybackRecovery::Action::CheckDamagedFile: {
        const QString path = m_engine->localFilePath();
        const qint64 size = QFileInfo(path).size();
        QTimer::singleShot(damagedCheckDelayMs, this,
                           [this, path, size] { checkDamagedCache(path, size); });
        return;
    }
    case PlaybackRecovery::Action::Repair:
        repairAt(currentSong(), m_engine->position());
        return;
    case PlaybackRecovery::Action::GiveUp:
        giveUp();
        return;
    }
}

void PlaylistManager::repairAt(const SongInfo &song, qint64 position)
{
    const QUrl address(song.url);
    // The download of this song, if any, completes the cache file on its own;
    // the remote stream is not held back by it.
    m_streamer->detach();
    m_engine->release();
    m_streamer->reset(false);
    setPausedAndNotify(true);
    const quint64 token = m_songToken;
    QTimer::singleShot(repairDelayMs, this, [this, address, position, token] {
        m_recovery.repairStarted();
        if (token != m_songToken)
            return;
        onceLoaded(token, [this, position] { m_engine->seek(position); });
        m_engine->setRemote(address);
        setPausedAndNotify(!startPlayer());
    });
}

void PlaylistManager::giveUp()
{
    setPausedAndNotify(true);
    // Every song of the list failed in turn: stop instead of going round.
    if (++m_giveUpsInARow > activeList().size()) {
        qCWarning(lcPlayer) << "列表中的歌曲均无法播放，停止跳过";
        return;
    }
    int next = m_currentIndex + 1;
    const int size = int(activeList().size());
    if (next >= size) {
        if (m_currentIndex == 0)
            return;
        next = 0;
    }
    if (next < size) {
        setCurrentIndex(next);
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

void PlaylistManager::playTogetherSongFromServer(const QString &songUrl, const QString &songname,
                                                 const QString &songhash, const QString &singername,
                                                 const QString &coverUrl, const QString &albumName,
                                                 const QString &duration)
{
    m_together->playTogetherSongFromServer(songUrl, songname, songhash, singername, coverUrl,
                                           albumName, duration);
}

void PlaylistManager::clearLastTogetherHash()
{
    m_together->clearLastTogetherHash();
}

void PlaylistManager::onceLoaded(quint64 token, std::function<void()> action)
{
    // The back end reports LoadedMedia late, after a start of playback has
    // already reported BufferedMedia, so only the loaded (or failed) status
    // ends the wait.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        m_engine->player(), &QMediaPlayer::mediaStatusChanged, this,
        [this, connection, token, action = std::move(action)](QMediaPlayer::MediaStatus status) {
            if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::InvalidMedia)
                return;
            disconnect(*connection);
            if (status == QMediaPlayer::LoadedMedia && token == m_songToken)
                action();
        });
}

// ---- persistence ----------------------------------------------------------

void PlaylistManager::savePlaylistCache()
{
    ensureCacheDir();
    const bool normal = m_type == Normal;
    PlaylistStore::saveQueue(m_playlist, normal ? m_currentIndex : m_savedIndex,
                             normal ? m_percent : m_savedPercent);
}

void PlaylistManager::loadPlaylistFromCache()
{
    PlaylistStore::Queue queue;
    if (PlaylistStore::loadQueue(queue) != PlaylistStore::Load::Loaded)
        return;
    m_playlist = queue.songs;
    emit playlistUpdated();
    if (queue.currentIndex >= 0 && queue.currentIndex < m_playlist.size()) {
        m_restorePercent = static_cast<float>(queue.percent);
        m_currentIndex = queue.currentIndex;
        emit currentIndexChanged(m_currentIndex);
        emit currentSongChanged();
        qCDebug(lcPlayer) << "从缓存恢复播放: index=" << m_currentIndex
                          << "percent=" << queue.percent;
    } else {
        m_currentIndex = -1;
        emit currentIndexChanged(-1);
    }
    qCDebug(lcPlayer) << "从缓存加载播放列表，共" << m_playlist.size() << "首歌曲";
}

void PlaylistManager::addToRecent(const SongInfo &song)
{
    for (qsizetype i = 0; i < m_recentPlaylist.size(); ++i) {
        if (m_recentPlaylist.at(i).songhash == song.songhash) {
            m_recentPlaylist.removeAt(i);
            break;
        }
    }
    m_recentPlaylist.prepend(song);
    while (m_recentPlaylist.size() > recentLimit)
        m_recentPlaylist.removeLast();
    saveRecentList();
    emit recentPlaylistUpdated();
}

void PlaylistManager::loadRecentList()
{
    m_recentPlaylist = PlaylistStore::loadRecent();
}

void PlaylistManager::saveRecentList()
{
    PlaylistStore::saveRecent(m_recentPlaylist);
}

void PlaylistManager::restoreLastPlayback()
{
    const float fraction = m_restorePercent;
    if (fraction < 0)
        return;
    if (m_currentIndex < 0 || m_currentIndex >= m_playlist.size())
        return;
    m_restorePercent = -1.0f;
    // A song the user started before the restore ran stays as it is.
    if (m_songToken != 0 || m_type != Normal)
        return;
    const SongInfo song = m_playlist.at(m_currentIndex);
    lookUpLyrics(song, m_currentIndex, LyricOrigin::Restore);
    updateDominantColor(song.union_cover);
    emit currentIndexChanged(m_currentIndex);
    emit currentSongChanged();

    m_streamer->detach();
    m_engine->release();
    const quint64 token = m_songToken;
    onceLoaded(token, [this, fraction] {
        const qint64 length = m_engine->duration();
        if (fraction > 0 && fraction < 1 && length > 0)
            m_streamer->seek(static_cast<qint64>(static_cast<double>(length) * fraction));
        m_engine->pause();
        setPausedAndNotify(true);
    });
    ensureCacheDir();
    const QString path = cacheFilePath(song);
    if (QFileInfo(path).isFile()) {
        m_engine->setLocalFile(path);
        return;
    }
    fetchSongUrl(song.songhash, [this, token](const QString &url) {
        if (!url.isEmpty() && token == m_songToken)
            m_engine->setRemote(QUrl(url));
    });
}

// ---- cover colour ---------------------------------------------------------

void PlaylistManager::updateDominantColor(const QString &cover)
{
    m_cover->request(cover);
}

QColor PlaylistManager::dominantColorOf(const QImage &image)
{
    return CoverColor::dominantColorOf(image);
}

// ---- lyrics ---------------------------------------------------------------

void PlaylistManager::parselyricsuc()
{
    emit parlyricsuc();
}

void PlaylistManager::lookUpLyrics(const SongInfo &song, int index, LyricOrigin origin)
{
    Q_UNUSED(song) // looked up again at index when the lyric arrives
    switch (origin) {
    case LyricOrigin::PlayByIndex:
        m_lyricLookup.lookup(index, LyricLookup::Entry::PlayByIndex);
        break;
    case LyricOrigin::PlayByHash:
        m_lyricLookup.lookup(index, LyricLookup::Entry::PlayByHash);
        break;
    case LyricOrigin::LoadPaused:
        m_lyricLookup.lookup(index, LyricLookup::Entry::LoadPaused);
        break;
    case LyricOrigin::Restore:
        m_lyricLookup.lookup(index, LyricLookup::Entry::Restore);
        break;
    }
}

void PlaylistManager::advanceLyrics(qint64 position)
{
    if (m_lyricTracker.update(m_lyricParser, position))
        emit currlyricChanged();
}
