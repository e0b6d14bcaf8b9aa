/*
 * Starts the song a listening room names on the local player, from a cache file, a download played
 * while it grows, or an address fetched first. Each start takes a fresh token from
 * SongLoader::unload, and every deferred step checks it, so a newer song cancels older callbacks.
 * The room's position comes from PlaybackState's pending seek, and its paused flag follows whether
 * play() succeeded.
 */
#include "togetherplayback.h"

#include "audiocache.h"
#include "core/logging.h"
#include "core/songrecord.h"
#include "playbackstate.h"
#include "playqueue.h"
#include "roomsong.h"
#include "songloader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

TogetherPlayback::TogetherPlayback(PlayQueue *queue, SongLoader *loader, PlaybackState *state,
                                   QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_loader(loader)
    , m_state(state)
{
}

void TogetherPlayback::setTogetherPlaylist(const QJsonArray &items)
{
    QList<SongInfo> room;
    for (const QJsonValue &value : items) {
        if (!value.isObject())
            continue;
        room.append(RoomSong::fromJson(value.toObject()));
    }
    m_queue->replaceRoom(room);
}

void TogetherPlayback::playRoomSong(const SongInfo &song)
{
    // The room may name the same song again; only the hash last started is skipped, which is why
    // checkDamagedCache clears it to allow a restart.
    if (song.songhash == m_state->lastRoomSong()) {
        qCDebug(lcPlayer) << "一起听 - 跳过重复播放请求:" << song.title;
        return;
    }
    m_state->setLastRoomSong(song.songhash);
    if (!song.songhash.isEmpty())
        m_queue->addRecent(SongRecord::listed(song));
    const int row = m_queue->appendRoom(song);
    if (!song.url.isEmpty())
        m_queue->setUrl(song.songhash, song.url);
    m_queue->setCurrent(row);

    const quint64 token = m_loader->unload(true);
    AudioCache::ensureDirectory();
    const QString path = AudioCache::filePath(song);
    // The fetch path has nothing playing until the address arrives, so it counts as paused; the
    // other paths re-read the flag, which startNow may just have set.
    bool paused = m_state->isPaused();
    if (!playCached(path, token)) {
        if (song.url.isEmpty()) {
            paused = true;
            fetchAndPlay(song.songhash, token);
        } else {
            download(song, path, token);
            paused = m_state->isPaused();
        }
    } else {
        paused = m_state->isPaused();
    }
    emit roomSongStarted(song);
    m_state->setPaused(paused);
}

bool TogetherPlayback::playCached(const QString &path, quint64 token)
{
    const QFileInfo cached(path);
    if (!cached.isFile())
        return false;
    if (cached.size() <= smallestUsableFile) {
        qCDebug(lcPlayer) << "一起听 - 缓存文件过小，删除并重新下载:" << path
                          << "大小:" << cached.size();
        QFile::remove(path);
        return false;
    }
    qCDebug(lcPlayer) << "一起听 - 使用本地缓存:" << path;
    // takePendingSeek consumes the room's position, so it applies to this start only.
    startAt(token, m_state->takePendingSeek(), [this, path] { m_loader->loadFile(path); });
    return true;
}

void TogetherPlayback::fetchAndPlay(const QString &songhash, quint64 token)
{
    const double fraction = m_state->takePendingSeek();
    m_loader->fetchUrl(songhash, [this, songhash, fraction, token](const QString &url) {
        if (url.isEmpty()) {
            qCWarning(lcPlayer) << "一起听模式 - 无法获取歌曲URL，hash:" << songhash;
            return;
        }
        m_queue->setUrl(songhash, url);
        // A late answer for a song that is no longer the room's is dropped.
        if (songhash != m_state->lastRoomSong() || !m_loader->isCurrent(token))
            return;
        startAt(token, fraction, [this, url] { m_loader->loadAddress(QUrl(url)); });
    });
}

void TogetherPlayback::download(const SongInfo &song, const QString &path, quint64 token)
{
    // Only read here: when the download cannot start, the position must stay pending for the
    // loaded-media handler.
    const double fraction = m_state->pendingSeek();
    if (!m_loader->download(song, path)) {
        // The loaded-media handler applies the pending position.
        m_loader->loadAddress(QUrl(song.url));
        startNow();
        return;
    }
    m_state->takePendingSeek();
    // At fraction 0 nothing more is needed: the loader plays the download from its threshold on.
    if (fraction <= 0)
        return;
    // Only a file handed over while it grows starts at the room's position;
    // one that finishes below the threshold starts at 0.
    m_loader->whenLoaded(token, [this, fraction] {
        if (m_loader->isPlayingGrowingFile())
            m_loader->seekToFraction(fraction);
    });
}

void TogetherPlayback::startAt(quint64 token, double fraction, const std::function<void()> &load)
{
    // whenLoaded is registered before load() so it is already waiting when the source loads; e.g.
    // fraction 0.4 seeks to 40% and then plays, while 0 plays right after load.
    if (fraction > 0) {
        m_loader->whenLoaded(token, [this, fraction] {
            m_loader->seekToFraction(fraction);
            startNow();
        });
    }
    load();
    if (fraction <= 0)
        startNow();
}

void TogetherPlayback::startNow()
{
    m_state->setPaused(!m_loader->play());
}

void TogetherPlayback::checkDamagedCache(const QString &path, qint64 sizeThen)
{
    // Skips tiny files and files whose size changed since the error, which are still growing; e.g.
    // sizeThen 3000000 with 3000000 bytes now means the file is damaged.
    if (sizeThen < smallestUsableFile || QFileInfo(path).size() != sizeThen)
        return;
    qCDebug(lcPlayer) << "一起听 - 缓存文件损坏，删除并重新下载:" << path;
    m_loader->unload();
    QFile::remove(path);
    m_state->setLastRoomSong(QString());
    // Replays only in together mode, and only a current song with a known address.
    if (m_queue->mode() != PlayQueue::Together || !m_queue->hasCurrent())
        return;
    const SongInfo song = m_queue->currentSong();
    if (!song.url.isEmpty())
        playRoomSong(song);
}
