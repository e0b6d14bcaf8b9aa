#pragma once

#include "growingfile.h"

#include <QFile>
#include <QIODevice>

#include <atomic>
#include <memory>

// Reads a file that a download is still writing. Its size is the size the
// download announced, and a read beyond the written part waits for the bytes
// instead of reporting the end, so the media player never takes the written
// end for the end of the song. Only the player's own threads wait: on the
// thread that owns the device (the GUI thread, while the player opens the
// file or seeks) a read beyond the written part ends at once, so that probing
// for tags at the end of the file cannot hold the program until the download
// is complete.
class GrowingFileDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit GrowingFileDevice(std::shared_ptr<GrowingFile> file, QObject *parent = nullptr);
    ~GrowingFileDevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    // Makes every pending and later read return at once; call before the
    // player is stopped or given another source.
    void interrupt();

    std::shared_ptr<GrowingFile> file() const { return m_file; }
    bool isComplete() const;
    // True while one of the player's threads waits for bytes at the written
    // end; a seek through the player would then wait for the download too.
    bool isReaderWaiting() const { return m_waitingReaders.load() > 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    std::shared_ptr<GrowingFile> m_file;
    QFile m_reader;
    QMutex m_readMutex;
    std::atomic<bool> m_interrupted { false };
    std::atomic<int> m_waitingReaders { 0 };
};
