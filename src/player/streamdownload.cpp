/*
 * Runs one song download on a worker thread and mirrors it on the owner's thread. The worker's
 * progress signals are copied into m_total, m_received and m_finished before being re-emitted, and
 * openReader hands out readers of the shared file while it grows.
 */
#include "streamdownload.h"

#include "audiocache.h"
#include "downloadworker.h"
#include "growingfiledevice.h"

#include <QThread>

StreamDownload::StreamDownload(const QUrl &url, const QString &cachePath, qint64 expectedMs,
                               QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_expectedMs(expectedMs)
    , m_file(std::make_shared<GrowingFile>(AudioCache::temporaryPathFor(cachePath), cachePath))
{
}

StreamDownload::~StreamDownload()
{
    if (!m_thread)
        return;
    // Blocks until the worker has run abort on its own thread, so the transfer stops before the
    // thread quits.
    if (!m_finished && m_thread->isRunning())
        QMetaObject::invokeMethod(m_worker, &DownloadWorker::abort, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool StreamDownload::start()
{
    auto *worker = new DownloadWorker(m_url, m_file, m_expectedMs, m_stallMs);
    // The file is opened here, before any thread exists; on failure m_thread stays null and the
    // destructor does nothing.
    if (!worker->openFile()) {
        m_error = worker->errorString();
        delete worker;
        return false;
    }
    m_worker = worker;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("StreamDownload"));
    worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &DownloadWorker::headersReceived, this, [this](qint64 total) {
        m_total = total;
        emit headersReceived(total);
    });
    connect(worker, &DownloadWorker::dataWritten, this, [this](qint64 received, qint64 total) {
        m_received = received;
        m_total = total;
        emit dataWritten(received, total);
    });
    connect(worker, &DownloadWorker::done, this, [this](bool complete) {
        m_finished = true;
        m_thread->quit();
        emit finished(complete);
        // settle runs only after the receivers of finished have returned.
        m_file->settle();
    });
    m_thread->start();
    // Queued, so run executes on the worker's thread.
    QMetaObject::invokeMethod(worker, &DownloadWorker::run, Qt::QueuedConnection);
    return true;
}

GrowingFileDevice *StreamDownload::openReader(QObject *parent) const
{
    auto *device = new GrowingFileDevice(m_file, parent);
    if (!device->open(QIODevice::ReadOnly)) {
        delete device;
        return nullptr;
    }
    return device;
}
