/*
 * Downloads a song into the cache while the player reads it, and decides when playback starts,
 * pauses and seeks. Each StreamDownload reports back through onHeaders, onData and onFinished with
 * its own pointer, and only the one equal to m_current moves progress or touches the PlayerEngine.
 * onData hands the engine a reader over the growing file once startBytes is reached. onPosition
 * then pauses or resumes through setBuffering as playback nears the download fraction. seek holds
 * back a target that is not yet on disk in m_deferredSeek, which applyDeferredSeek retries on each
 * data arrival and at the end.
 */
#include "cachestreamer.h"

#include "core/logging.h"
#include "growingfiledevice.h"
#include "playerengine.h"
#include "streamdownload.h"

#include <algorithm>
#include <cmath>

CacheStreamer::CacheStreamer(PlayerEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

// The change flags are read before the fields are overwritten. Without alwaysNotify, a signal goes
// out only when progress was not already 1.0 or buffering was on. A pending deferred seek is
// dropped too.
void CacheStreamer::reset(bool alwaysNotify)
{
    m_received = 0;
    m_total = 0;
    m_deferredSeek = -1;
    const bool progressChanged = m_progress != 1.0;
    const bool bufferingChanged = m_buffering;
    m_progress = 1.0;
    m_buffering = false;
    if (alwaysNotify || progressChanged)
        emit downloadProgressChanged();
    if (alwaysNotify || bufferingChanged)
        emit isBufferingChanged();
}

// With m_current null, the old download's headers and data are ignored and its end no longer
// touches the player. onFinished still emits downloadCompleted or downloadFailed for its path and
// deletes it.
void CacheStreamer::detach()
{
    m_current = nullptr;
    m_deferredSeek = -1;
}

bool CacheStreamer::download(const QUrl &url, const QString &cachePath, qint64 expectedMs)
{
    auto *download = new StreamDownload(url, cachePath, expectedMs, this);
    download->setStallTimeout(m_stallMs);
    // On failure the new download is deleted and m_current is left as it was.
    if (!download->start()) {
        m_error = download->errorString();
        qCCritical(lcPlayer) << "Cannot open cache file:" << cachePath << m_error;
        delete download;
        return false;
    }
    m_current = download;
    m_deferredSeek = -1;
    m_expectedMs = expectedMs;
    m_downloadTime.start();
    m_received = 0;
    m_total = 0;
    m_progress = 0;
    emit downloadProgressChanged();

    // Each handler gets the download it came from, so it can compare it with m_current and ignore
    // one that was detached.
    connect(download, &StreamDownload::headersReceived, this,
            [this, download](qint64 total) { onHeaders(download, total); });
    connect(download, &StreamDownload::dataWritten, this,
            [this, download](qint64 received, qint64 total) { onData(download, received, total); });
    connect(download, &StreamDownload::finished, this, [this, download](bool complete) {
        onFinished(download, complete);
        download->deleteLater();
    });
    return true;
}

void CacheStreamer::onHeaders(StreamDownload *download, qint64 total)
{
    if (download == m_current)
        m_total = total;
}

void CacheStreamer::onData(StreamDownload *download, qint64 received, qint64 total)
{
    if (download != m_current)
        return;
    m_received = received;
    m_total = total;
    if (m_total > 0)
        setProgress(static_cast<double>(m_received) / static_cast<double>(m_total));

    // The rate is the average since download() started the timer. With no time elapsed it is 0,
    // and startBytes then asks for startThreshold.
    const qint64 elapsedMs = m_downloadTime.elapsed();
    const double rate = elapsedMs > 0
        ? 1000.0 * static_cast<double>(m_received) / static_cast<double>(elapsedMs)
        : 0.0;
    // Only while the engine has no source yet is the player handed a reader over the growing file,
    // and only once enough bytes are on disk.
    if (!m_engine->hasSource() && m_received >= startBytes(m_total, m_expectedMs, rate)) {
        if (GrowingFileDevice *device = download->openReader()) {
            m_engine->setGrowingFile(device);
            const bool playing = m_engine->play();
            emit playbackStarted(download->cachePath(), playing);
        }
    }
    applyDeferredSeek();
}

qint64 CacheStreamer::startBytes(qint64 total, qint64 durationMs, double bytesPerSecond)
{
    // Example: total 5,000,000, 200,000 ms, 100,000 B/s gives rate 80,000 and credit 8,000.
    // atStart is 0.035 × 5,000,000 − 8,000 = 167,000, atEnd is negative and soon is 10,000, so
    // 167,000 bytes. At 20,000 B/s, atEnd is 5,000,000 − 16,000 × 0.965 × 200 − 1,600 = 1,910,400,
    // capped to 512,000.
    if (total <= 0 || durationMs <= 0 || bytesPerSecond <= 0)
        return startThreshold;
    const double size = static_cast<double>(total);
    const double seconds = static_cast<double>(durationMs) / 1000.0;
    const double rate = bytesPerSecond * rateShare;
    const double margin = pauseMargin + startMargin;
    // What arrives while the player starts.
    const double credit = rate * static_cast<double>(playerStartMs) / 1000.0;
    // The first positions must not already be within the pause margin...
    const double atStart = margin * size - credit;
    // ...nor the last ones before the download is complete.
    const double atEnd = size - rate * (1.0 - margin) * seconds - credit;
    const double soon = bytesPerSecond * static_cast<double>(fastLinkMs) / 1000.0;
    const double needed = std::max({ static_cast<double>(startFloor), atStart, atEnd, soon });
    return std::min(startThreshold, static_cast<qint64>(std::ceil(needed)));
}

void CacheStreamer::onFinished(StreamDownload *download, bool complete)
{
    const QString path = download->cachePath();
    // After a failure the deferred seek is dropped. After completion it is applied, since every
    // byte is on disk. A buffering pause ends here either way, because no more bytes will come.
    if (download == m_current) {
        m_current = nullptr;
        setProgress(1.0);
        m_received = m_total;
        if (!complete)
            m_deferredSeek = -1;
        applyDeferredSeek();
        if (m_buffering) {
            m_buffering = false;
            m_engine->play();
            emit isBufferingChanged();
        }
        // Taken before playback may be started below, so a failed download that was feeding the
        // player is recognised.
        const bool readingIt
            = m_engine->growingFile() && m_engine->growingFile()->file() == download->file();
        if (complete && !m_engine->hasSource()) {
            // A file that is not kept is played from the download itself.
            GrowingFileDevice *device
                = download->file()->isCacheable() ? nullptr : download->openReader();
            if (device)
                m_engine->setGrowingFile(device);
            else
                m_engine->setLocalFile(path);
            const bool playing = m_engine->play();
            emit playbackStarted(path, playing);
        } else if (!complete && (readingIt || !m_engine->hasSource())) {
            // Also a download that failed before playback could start: the
            // song is tried from its stream address instead of staying silent.
            emit streamBrokeOff();
        }
    }
    qCDebug(lcPlayer) << "下载完成:" << path;
    // The file takes its final name just after this signal.
    if (complete)
        QMetaObject::invokeMethod(
            this, [this, path] { emit downloadCompleted(path); }, Qt::QueuedConnection);
    else
        emit downloadFailed(path);
}

void CacheStreamer::setProgress(double progress)
{
    m_progress = progress;
    emit downloadProgressChanged();
}

void CacheStreamer::setBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    if (buffering)
        m_engine->pause();
    else
        m_engine->play();
    emit isBufferingChanged();
}

// Example: with progress 0.5, buffering starts once playback reaches 0.47 and ends when progress
// leads by more than 0.1, such as 0.58 against 0.47. The rule acts only while progress is between
// 0 and 1, and it does not resume while a deferred seek waits.
void CacheStreamer::onPosition(float percent)
{
    const double e = m_progress;
    if (e > 0 && e < 1 && !m_buffering && percent >= e - pauseMargin) {
        setBuffering(true);
        qCDebug(lcPlayer) << "缓冲中: 播放进度" << percent << "下载进度" << e;
    }
    if (m_buffering && m_deferredSeek < 0 && e - percent > resumeMargin) {
        setBuffering(false);
        qCDebug(lcPlayer) << "缓冲完成，恢复播放";
    }
}

// A later deferred seek replaces an earlier one. The engine stays paused through setBuffering
// until applyDeferredSeek finds the target reachable.
bool CacheStreamer::seek(qint64 ms)
{
    if (m_engine->canSeekNow(ms)) {
        m_deferredSeek = -1;
        m_engine->seek(ms);
        return true;
    }
    m_deferredSeek = ms;
    setBuffering(true);
    return false;
}

// Clears the flag without calling play, so a later applyDeferredSeek seeks but finds no buffering
// to end, and the player stays paused.
void CacheStreamer::cancelBuffering()
{
    if (!m_buffering)
        return;
    m_buffering = false;
    emit isBufferingChanged();
}

// Called after each data arrival and when the current download finishes. Ending the buffering here
// resumes play.
void CacheStreamer::applyDeferredSeek()
{
    if (m_deferredSeek < 0 || !m_engine->canSeekNow(m_deferredSeek))
        return;
    const qint64 target = m_deferredSeek;
    m_deferredSeek = -1;
    m_engine->seek(target);
    if (m_buffering)
        setBuffering(false);
}
