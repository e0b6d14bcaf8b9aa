#include "downloadworker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

DownloadWorker::DownloadWorker(const QUrl &url, std::shared_ptr<GrowingFile> file)
    : m_url(url)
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
    m_reply = m_network->get(QNetworkRequest(m_url));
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
    const bool complete = m_reply && m_reply->error() == QNetworkReply::NoError && flushed
        && !m_writeFailed && (m_total <= 0 || m_received == m_total);
    m_file->finish(complete);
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
