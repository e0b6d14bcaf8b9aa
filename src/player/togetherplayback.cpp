#include "togetherplayback.h"

#include "cachestreamer.h"
#include "core/logging.h"
#include "playerengine.h"
#include "playlistmanager.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace {

QString text(const QJsonObject &item, const char *key)
{
    return item.value(QLatin1String(key)).toString();
}

} // namespace

TogetherPlayback::TogetherPlayback(PlaylistManager *player)
    : m_player(player)
{
}

void TogetherPlayback::setTogetherPlaylist(const QJsonArray &items)
{
    QList<SongInfo> room;
    for (const QJsonValue &value : items) {
        if (!value.isObject())
            continue;
        const QJsonObject item = value.toObject();
        SongInfo song;
        song.title = text(item, "songname");
        song.songhash = text(item, "songhash");
        song.singername = text(item, "singername");
        song.album_name = text(item, "album_name");
        song.duration = text(item, "duration");
        song.union_cover = text(item, "cover_url");
        song.added_by_nickname = text(item, "added_by_nickname");
        song.added_by_avatar = text(item, "added_by_avatar");
        room.append(song);
    }
    m_player->m_queue->replaceRoom(room);
}

void TogetherPlayback::clearLastTogetherHash()
{
    m_player->m_lastTogetherHash.clear();
}

double TogetherPlayback::takePendingSeek()
{
    const double fraction = m_player->m_pendingSeekFraction;
    m_player->m_pendingSeekFraction = 0;
    return fraction;
}

void TogetherPlayback::startNow()
{
    m_player->setPausedAndNotify(!m_player->startPlayer());
}

void TogetherPlayback::startAtFraction(double fraction, quint64 token)
{
    PlaylistManager &p = *m_player;
    p.onceLoaded(token, [&p, fraction] {
        const qint64 length = p.m_engine->duration();
        if (length > 0)
            p.m_streamer->seek(static_cast<qint64>(static_cast<double>(length) * fraction));
        p.setPausedAndNotify(!p.startPlayer());
    });
}

void TogetherPlayback::playTogetherSongFromServer(const QString &songUrl, const QString &songname,
                                                  const QString &songhash,
                                                  const QString &singername,
                                                  const QString &coverUrl, const QString &albumName,
                                                  const QString &duration)
{
    PlaylistManager &p = *m_player;
    if (songhash == p.m_lastTogetherHash) {
        qCDebug(lcPlayer) << "一起听 - 跳过重复播放请求:" << songname;
        return;
    }
    p.m_lastTogetherHash = songhash;
    SongInfo song
        = PlaylistManager::makeSong(songname, songhash, singername, coverUrl, albumName, duration);
    if (!songhash.isEmpty())
        p.addToRecent(song);
    song.url = songUrl;

    const int index = p.m_queue->appendRoom(song);
    if (!songUrl.isEmpty())
        p.m_queue->setUrl(songhash, songUrl);
    p.m_queue->setCurrent(index);

    const quint64 token = p.beginSong();
    p.m_streamer->detach();
    p.m_engine->release();
    p.m_streamer->reset(true);
    p.ensureCacheDir();

    const QString path = PlaylistManager::cacheFilePath(song);
    const QFileInfo cached(path);
    bool handled = false;
    if (cached.isFile() && cached.size() > smallestUsableFile) {
        qCDebug(lcPlayer) << "一起听 - 使用本地缓存:" << path;
        const double fraction = takePendingSeek();
        if (fraction > 0)
            startAtFraction(fraction, token);
        p.m_engine->setLocalFile(path);
        if (fraction <= 0)
            startNow();
        handled = true;
    } else if (cached.isFile()) {
        qCDebug(lcPlayer) << "一起听 - 缓存文件过小，删除并重新下载:" << path
                          << "大小:" << cached.size();
        QFile::remove(path);
    }

    if (!handled && songUrl.isEmpty()) {
        p.m_isPaused = true;
        const double fraction = takePendingSeek();
        p.fetchSongUrl(songhash, [&p, this, songhash, fraction, token](const QString &url) {
            if (url.isEmpty()) {
                qCWarning(lcPlayer) << "一起听模式 - 无法获取歌曲URL，hash:" << songhash;
                return;
            }
            p.m_queue->setUrl(songhash, url);
            // A late answer for a song that is no longer the room's is dropped.
            if (songhash != p.m_lastTogetherHash || !p.m_loader->isCurrent(token))
                return;
            if (fraction > 0)
                startAtFraction(fraction, token);
            p.m_engine->setRemote(QUrl(url));
            if (fraction <= 0)
                startNow();
        });
    } else if (!handled) {
        const double fraction = p.m_pendingSeekFraction;
        if (!p.m_loader->download(song, path)) {
            // The loaded-media handler applies the pending position.
            p.m_engine->setRemote(QUrl(songUrl));
            startNow();
        } else {
            takePendingSeek();
            if (fraction > 0) {
                // Only a file handed over while it grows starts at the room's
                // position; one that finishes below the threshold starts at 0.
                p.onceLoaded(token, [&p, fraction] {
                    const qint64 length = p.m_engine->duration();
                    if (p.m_engine->growingFile() && length > 0)
                        p.m_streamer->seek(
                            static_cast<qint64>(static_cast<double>(length) * fraction));
                });
            }
        }
    }

    p.updateDominantColor(coverUrl);
    emit p.currentSongChanged();
    emit p.isPausedChanged();
    p.m_lyricLookup.lookupTogether(songhash);
}

void TogetherPlayback::checkDamagedCache(const QString &path, qint64 sizeThen)
{
    PlaylistManager &p = *m_player;
    if (sizeThen < smallestUsableFile || QFileInfo(path).size() != sizeThen)
        return;
    qCDebug(lcPlayer) << "一起听 - 缓存文件损坏，删除并重新下载:" << path;
    p.beginSong();
    p.m_streamer->detach();
    p.m_engine->release();
    p.m_streamer->reset(false);
    QFile::remove(path);
    clearLastTogetherHash();
    if (p.type() != PlaylistManager::Together || !p.hasCurrent())
        return;
    const SongInfo song = p.currentSong();
    if (!song.url.isEmpty())
        playTogetherSongFromServer(song.url, song.title, song.songhash, song.singername,
                                   song.union_cover, song.album_name, song.duration);
}
