/*
 * A read-only QIODevice over a GrowingFile, so the media player can read a song while its download
 * thread writes it. Reads from other threads block until bytes beyond the position arrive. Reads
 * on the device's own thread return 0 instead of waiting. interrupt wakes and fails blocked reads,
 * and the destructor closes the reader before settling the file.
 */
#include "growingfiledevice.h"

#include <QThread>

GrowingFileDevice::GrowingFileDevice(std::shared_ptr<GrowingFile> file, QObject *parent)
    : QIODevice(parent)
    , m_file(std::move(file))
    , m_reader(m_file->path())
{
}

GrowingFileDevice::~GrowingFileDevice()
{
    interrupt();
    {
        QMutexLocker locker(&m_readMutex);
        m_reader.close();
    }
    m_file->settle();
}

bool GrowingFileDevice::open(OpenMode mode)
{
    if (mode & (WriteOnly | Append | Truncate))
        return false;
    {
        QMutexLocker locker(&m_readMutex);
        if (!m_reader.isOpen() && !m_reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
    }
    return QIODevice::open(ReadOnly | Unbuffered);
}

void GrowingFileDevice::close()
{
    interrupt();
    {
        QMutexLocker locker(&m_readMutex);
        m_reader.close();
    }
    QIODevice::close();
}

// While the file grows with a known length, the expected size is reported, so the player sees the
// whole song's length. Otherwise it reports the bytes written.
qint64 GrowingFileDevice::size() const
{
    const qint64 expected = m_file->expectedSize();
    const qint64 written = m_file->written();
    if (m_file->state() == GrowingFile::State::Growing && expected > 0)
        return qMax(expected, written);
    return written;
}

bool GrowingFileDevice::atEnd() const
{
    if (m_interrupted.load())
        return true;
    if (m_file->state() == GrowingFile::State::Growing)
        return false;
    return pos() >= m_file->written();
}

qint64 GrowingFileDevice::bytesAvailable() const
{
    return qMax<qint64>(0, m_file->written() - pos());
}

void GrowingFileDevice::interrupt()
{
    m_interrupted.store(true);
    m_file->wakeReaders();
}

bool GrowingFileDevice::isComplete() const
{
    return m_file->state() == GrowingFile::State::Complete;
}

qint64 GrowingFileDevice::readData(char *data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    const qint64 offset = pos();
    // A read on the device's own thread never waits, since blocking there would stop that thread's
    // event processing.
    const bool ownerThread = QThread::currentThread() == thread();
    qint64 written = m_file->written();
    if (written <= offset && !ownerThread) {
        ++m_waitingReaders;
        written = m_file->waitBeyond(offset, m_interrupted, -1);
        --m_waitingReaders;
    }
    if (m_interrupted.load())
        return -1;
    const qint64 available = written - offset;
    if (available <= 0)
        return 0;

    // Example: at position 1,000 with 1,500 bytes written, a 4,096-byte read returns 500. The
    // reader is seeked each time because the position is kept by QIODevice.
    QMutexLocker locker(&m_readMutex);
    if (!m_reader.isOpen() || !m_reader.seek(offset))
        return -1;
    return m_reader.read(data, qMin(maxSize, available));
}

qint64 GrowingFileDevice::writeData(const char *, qint64)
{
    return -1;
}
