#pragma once

#include "growingfile.h"

#include <QFile>
#include <QObject>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one stream into a growing file. Lives in the download's own thread,
// so that the bytes keep arriving while the GUI thread waits inside a read of
// the media player.
class DownloadWorker : public QObject
{
    Q_OBJECT

public:
    // expectedMs: the song's length, the proof of a whole file when the reply
    // gives no length (-1: unknown); stallMs: a transfer without any byte for
    // that long is broken.
    DownloadWorker(const QUrl &url, std::shared_ptr<GrowingFile> file, qint64 expectedMs,
                   int stallMs);

    // On the creating thread, before the worker moves: opens the file.
    bool openFile();
    QString errorString() const { return m_out.errorString(); }

public slots:
    void run();
    void abort();

signals:
    void headersReceived(qint64 total);
    void dataWritten(qint64 received, qint64 total);
    void done(bool complete);

private:
    void readAvailable();
    void finish();

    const QUrl m_url;
    const qint64 m_expectedMs;
    const int m_stallMs;
    std::shared_ptr<GrowingFile> m_file;
    QFile m_out;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    qint64 m_received = 0;
    qint64 m_total = 0;
    bool m_finished = false;
    bool m_writeFailed = false;
    bool m_aborted = false;
};
