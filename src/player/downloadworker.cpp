#include "downloadworker.h"

#include "core/logging.h"
#include "core/servicereply.h"
#include "mp3probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

DownloadWorker::DownloadWorker(const QUrl &url, std::shared_ptr<GrowingFile> file,
                               qint64 expectedMs, int stallMs)
    : m_url(url)
    , m_expectedMs(expectedMs)
    , m_stallMs(stallMs)
    , m_file(std::move(file))
    , m_out(m_file->path())
{
}

bool DownloadWorker::openFile()
{
    return m_out.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void DownloadWorker::run()
{
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_url);
    // Counted from the last byte that arrived, not from the start.
    request.setTransferTimeout(m_stallMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_total
            = qMax<qint64>(0, m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        m_file->setExpectedSize(m_total);
        emit headersReceived(m_total);
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadWorker::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadWorker::finish);
}

void DownloadWorker::abort()
{
    m_aborted = true;
    if (m_reply && !m_finished)
        m_reply->abort();
    if (!m_finished)
        finish();
}

void DownloadWorker::readAvailable()
{
    if (!m_reply->isOpen())
        return;
    const QByteArray data = m_reply->readAll();
    if (m_finished || m_writeFailed || data.isEmpty())
        return;
    // The body of a refusal or of a redirect Qt did not follow is no audio.
    if (!ServiceReply::readStatus(m_reply).isOk())
        return;
    if (m_out.write(data) != data.size() || !m_out.flush()) {
        // A full disk: what is on disk can no longer become the whole song.
        m_writeFailed = true;
        m_reply->abort();
        return;
    }
    m_received += data.size();
    m_file->setWritten(m_received);
    emit dataWritten(m_received, m_total);
}

void DownloadWorker::finish()
{
    if (m_finished)
        return;
    if (m_reply)
        readAvailable();
    m_finished = true;
    const bool flushed = m_out.flush();
    m_out.close();
    const bool transferred = m_reply && ServiceReply::readStatus(m_reply).isOk();
    const bool complete
        = transferred && flushed && !m_writeFailed && (m_total <= 0 || m_received == m_total);
    if (m_reply && !m_aborted
        && (m_reply->error() == QNetworkReply::OperationCanceledError
            || m_reply->error() == QNetworkReply::TimeoutError))
        qCWarning(lcPlayer) << "下载停滞，已中断:" << m_url.toDisplayString();
    // Without a length, a connection that closed early looks like the end:
    // such a file plays, but only a provably whole one is kept.
    const bool cacheable
        = complete && (m_total > 0 || Mp3Probe::isWhole(m_file->path(), m_expectedMs));
    if (complete && !cacheable)
        qCWarning(lcPlayer) << "下载长度未知且无法确认完整，不写入缓存:" << m_file->finalPath();
    m_file->finish(complete, cacheable);
    // A file that is not kept is removed once its listeners had a chance to
    // open it for playing (StreamDownload).
    if (!complete || cacheable)
        m_file->settle();
    if (m_reply) {
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_network) {
        m_network->deleteLater();
        m_network = nullptr;
    }
    emit done(complete);
}
