/*
 * Keeps a download's written count, expected size and state under one mutex. The writer's
 * setWritten and finish wake the condition that readers wait on in waitBeyond. settle decides the
 * file's fate once it has stopped growing.
 */
#include "growingfile.h"

#include "audiocache.h"

#include <QDeadlineTimer>
#include <QFile>

GrowingFile::GrowingFile(const QString &path, const QString &finalPath)
    : m_path(path)
    , m_finalPath(finalPath)
{
}

void GrowingFile::setExpectedSize(qint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    m_expected = bytes;
}

void GrowingFile::setWritten(qint64 bytes)
{
    {
        QMutexLocker locker(&m_mutex);
        m_written = bytes;
    }
    m_grown.wakeAll();
}

// m_cacheable can be true only for a complete file, whatever cacheable says.
void GrowingFile::finish(bool complete, bool cacheable)
{
    {
        QMutexLocker locker(&m_mutex);
        m_state = complete ? State::Complete : State::Failed;
        m_cacheable = complete && cacheable;
    }
    m_grown.wakeAll();
}

qint64 GrowingFile::expectedSize() const
{
    QMutexLocker locker(&m_mutex);
    return m_expected;
}

qint64 GrowingFile::written() const
{
    QMutexLocker locker(&m_mutex);
    return m_written;
}

GrowingFile::State GrowingFile::state() const
{
    QMutexLocker locker(&m_mutex);
    return m_state;
}

bool GrowingFile::isCacheable() const
{
    QMutexLocker locker(&m_mutex);
    return m_cacheable;
}

qint64 GrowingFile::waitBeyond(qint64 offset, const std::atomic<bool> &cancel, int timeoutMs) const
{
    const QDeadlineTimer deadline
        = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    QMutexLocker locker(&m_mutex);
    // A loop, because a wake may bring too few bytes or none. After a timeout, a cancel or the end
    // of the file, the returned count may still be at or below offset.
    while (m_written <= offset && m_state == State::Growing && !cancel.load()
           && !deadline.hasExpired())
        m_grown.wait(&m_mutex, deadline);
    return m_written;
}

void GrowingFile::wakeReaders() const
{
    // Taking the lock orders the wake after a reader's check of its flag.
    QMutexLocker locker(&m_mutex);
    m_grown.wakeAll();
}

bool GrowingFile::settle()
{
    QMutexLocker locker(&m_mutex);
    // A missing file counts as settled. The writer's and the last reader's calls, serialised by
    // the mutex, therefore do the move or removal only once.
    if (!QFile::exists(m_path))
        return true;
    switch (m_state) {
    case State::Growing:
        return false;
    case State::Complete:
        if (m_cacheable)
            return AudioCache::commit(m_path, m_finalPath);
        return QFile::remove(m_path);
    case State::Failed:
        return QFile::remove(m_path);
    }
    return false;
}
