#pragma once

#include "growingfile.h"

#include <QObject>
#include <QUrl>

#include <memory>

class DownloadWorker;
class GrowingFileDevice;
class QThread;

// One download of a song into the audio cache, seen from the GUI thread. The
// bytes go to a temporary file next to the cache file; only a complete
// download is renamed to the cache file, a failed or abandoned one is removed.
// The transfer runs in a thread of its own; the signals arrive on the thread
// that created the object.
class StreamDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultStallMs = 20000;

    // expectedMs: the song's length when known (0 or less otherwise), the proof of a
    // whole file for a reply without a length.
    StreamDownload(const QUrl &url, const QString &cachePath, qint64 expectedMs = -1,
                   QObject *parent = nullptr);
    ~StreamDownload() override;

    // No byte for this long breaks the transfer off; before start().
    void setStallTimeout(int ms) { m_stallMs = ms; }
    // Creates the temporary file and starts the transfer; false when the file
    // cannot be created (errorString() tells why).
    bool start();
    QString errorString() const { return m_error; }

    QString cachePath() const { return m_file->finalPath(); }
    QString temporaryPath() const { return m_file->path(); }
    std::shared_ptr<GrowingFile> file() const { return m_file; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; }
    bool isFinished() const { return m_finished; }

    // A reader of the file as it grows; the caller owns it.
    GrowingFileDevice *openReader(QObject *parent = nullptr) const;

signals:
    void headersReceived(qint64 total);
    void dataWritten(qint64 received, qint64 total);
    void finished(bool complete);

private:
    const QUrl m_url;
    const qint64 m_expectedMs;
    int m_stallMs = defaultStallMs;
    QString m_error;
    std::shared_ptr<GrowingFile> m_file;
    QThread *m_thread = nullptr;
    DownloadWorker *m_worker = nullptr;
    qint64 m_received = 0;
    qint64 m_total = 0;
    bool m_finished = false;
};
