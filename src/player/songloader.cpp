/*
 * Fronts the player engine and the cache streamer it creates. A song is played from its cache
 * file, from a remote address, or from a download that plays while it grows. Each load takes a new
 * token from begin(), and deferred callbacks pass their token to isCurrent before acting, so a
 * late reply for an earlier song is dropped.
 */
#include "songloader.h"

#include "audiocache.h"
#include "cachestreamer.h"
#include "core/durationtext.h"
#include "core/logging.h"
#include "playerengine.h"
#include "songurlfetcher.h"

#include <QFileInfo>
#include <QTimer>

namespace {
constexpr int repairDelayMs = 50;
} // namespace

SongLoader::SongLoader(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_engine(new PlayerEngine(this))
    , m_streamer(new CacheStreamer(m_engine, this))
{
    // The signal is forwarded with m_streaming, the song last handed to stream or download.
    connect(m_streamer, &CacheStreamer::playbackStarted, this,
            [this](const QString &path, bool playing) {
                emit streamStarted(m_streaming, path, playing);
            });
}

SongLoader::~SongLoader()
{
    // The player lets go of a growing file before the downloads are cancelled.
    m_engine->release();
    // The streamer is deleted explicitly, rather than left to the QObject parent, so that this
    // happens after the engine's release.
    delete m_streamer;
    m_streamer = nullptr;
}

void SongLoader::fetchUrl(const QString &songhash, std::function<void(const QString &)> callback)
{
    SongUrlFetcher::fetch(m_network, this, songhash, std::move(callback));
}

void SongLoader::release()
{
    m_streamer->detach();
    m_engine->release();
}

quint64 SongLoader::unload(bool announce)
{
    // The token is taken before releasing, so pending callbacks from the previous load fail
    // isCurrent.
    const quint64 token = begin();
    release();
    m_streamer->reset(announce);
    return token;
}

void SongLoader::loadFile(const QString &path)
{
    m_engine->setLocalFile(path);
}

void SongLoader::loadAddress(const QUrl &address)
{
    m_engine->setRemote(address);
}

bool SongLoader::play()
{
    return m_engine->play();
}

void SongLoader::pause()
{
    m_engine->pause();
    // Pausing also stops the streamer's buffering.
    m_streamer->cancelBuffering();
}

bool SongLoader::seek(qint64 ms)
{
    return m_streamer->seek(ms);
}

void SongLoader::seekToFraction(double fraction)
{
    const qint64 length = m_engine->duration();
    // An unknown length (0) skips the seek. With a length of 200000 ms and a fraction of 0.25, the
    // seek goes to 50000 ms.
    if (length > 0)
        m_streamer->seek(static_cast<qint64>(static_cast<double>(length) * fraction));
}

void SongLoader::setVolume(float linear)
{
    m_engine->setVolume(linear);
}

void SongLoader::setPlaybackRate(double rate)
{
    m_engine->setPlaybackRate(rate);
}

void SongLoader::followPosition(float fraction)
{
    m_streamer->onPosition(fraction);
}

void SongLoader::whenLoaded(quint64 token, std::function<void()> action)
{
    m_engine->whenLoaded([this, token, action = std::move(action)] {
        if (isCurrent(token))
            action();
    });
}

bool SongLoader::isPlayingGrowingFile() const
{
    return m_engine->growingFile() != nullptr;
}

void SongLoader::setStallTimeout(int ms)
{
    m_streamer->setStallTimeout(ms);
}

bool SongLoader::playCached(const SongInfo &song, bool *playing)
{
    AudioCache::ensureDirectory();
    const QString path = AudioCache::filePath(song);
    // Without a cache file, nothing is touched and false is returned.
    if (!QFileInfo(path).isFile())
        return false;
    qCDebug(lcPlayer) << "缓存文件已存在，直接播放:" << path;
    begin();
    m_streamer->detach();
    m_engine->setLocalFile(path);
    *playing = m_engine->play();
    m_streamer->reset(false);
    return true;
}

bool SongLoader::stream(const SongInfo &song)
{
    begin();
    release();
    m_streamer->reset(true);
    AudioCache::ensureDirectory();
    const QString path = AudioCache::filePath(song);
    m_streaming = song;
    // When there is no cache name, the address is played directly and nothing is cached.
    if (path.isEmpty()) {
        qCDebug(lcPlayer) << "歌曲没有可用的缓存文件名，直接播放网络地址:" << song.songhash;
        m_engine->setRemote(QUrl(song.url));
        emit streamStarted(song, QString(), m_engine->play());
        return true;
    }
    if (QFileInfo(path).isFile()) {
        qCDebug(lcPlayer) << "缓存文件已存在，直接播放:" << path;
        m_engine->setLocalFile(path);
        emit streamStarted(song, QString(), m_engine->play());
        return true;
    }
    // For a download, streamStarted comes later from the streamer's playbackStarted signal.
    return download(song, path);
}

bool SongLoader::download(const SongInfo &song, const QString &path)
{
    m_streaming = song;
    // m_streaming is set even when there is no path, and the result is then false.
    if (path.isEmpty())
        return false;
    // The song's duration text supplies the expected length in ms.
    return m_streamer->download(QUrl(song.url), path, DurationText::toMs(song.duration));
}

QString SongLoader::errorString() const
{
    return m_streamer->errorString();
}

void SongLoader::loadPaused(const SongInfo &song,
                            std::function<void(const QString &url)> addressFound)
{
    const quint64 token = begin();
    release();
    m_streamer->reset(false);
    AudioCache::ensureDirectory();
    const QString path = AudioCache::filePath(song);
    // The order is: cache file, then a known address, then a freshly fetched one.
    if (QFileInfo(path).isFile()) {
        m_engine->setLocalFile(path);
    } else if (!song.url.isEmpty()) {
        m_engine->setRemote(QUrl(song.url));
    } else {
        fetchUrl(song.songhash, [this, token, addressFound](const QString &url) {
            // addressFound runs even after a newer load has begun, so the caller still learns the
            // address; only the engine is guarded by the token.
            if (url.isEmpty())
                return;
            addressFound(url);
            if (isCurrent(token))
                m_engine->setRemote(QUrl(url));
        });
    }
}

void SongLoader::reopenLater(const QUrl &address, qint64 position,
                             std::function<void(bool reopened, bool playing)> done)
{
    // A download of this song completes the cache file on its own; the remote
    // stream is not held back by it.
    release();
    m_streamer->reset(false);
    // No new token is taken, so any load begun during the 50 ms delay cancels the reopen, and done
    // reports (false, false).
    const quint64 token = m_token;
    QTimer::singleShot(repairDelayMs, this, [this, address, position, token, done] {
        if (!isCurrent(token)) {
            done(false, false);
            return;
        }
        // The handler is registered before setRemote, so the load notice is not missed.
        m_engine->whenLoaded([this, position, token] {
            if (isCurrent(token))
                m_engine->seek(position);
        });
        m_engine->setRemote(address);
        done(true, m_engine->play());
    });
}

void SongLoader::restore(const SongInfo &song, float fraction, std::function<void()> paused)
{
    release();
    const quint64 token = m_token;
    m_engine->whenLoaded([this, fraction, token, paused] {
        if (!isCurrent(token))
            return;
        const qint64 length = m_engine->duration();
        // The seek happens only for a fraction strictly between 0 and 1; the song is paused either
        // way.
        if (fraction > 0 && fraction < 1 && length > 0)
            m_streamer->seek(static_cast<qint64>(static_cast<double>(length) * fraction));
        m_engine->pause();
        paused();
    });
    AudioCache::ensureDirectory();
    const QString path = AudioCache::filePath(song);
    if (QFileInfo(path).isFile()) {
        m_engine->setLocalFile(path);
        return;
    }
    // Without a cache file, the address is always fetched anew; song.url is not used here.
    fetchUrl(song.songhash, [this, token](const QString &url) {
        if (!url.isEmpty() && isCurrent(token))
            m_engine->setRemote(QUrl(url));
    });
}
