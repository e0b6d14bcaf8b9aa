#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>

// What a download has written so far, shared between the thread that writes
// the file and the threads that read it while it grows. Every member is
// thread-safe.
class GrowingFile
{
public:
    enum class State { Growing, Complete, Failed };

    // path: where the bytes are written; finalPath: where a complete file goes.
    GrowingFile(const QString &path, const QString &finalPath);

    QString path() const { return m_path; }
    QString finalPath() const { return m_finalPath; }

    // Writer side.
    void setExpectedSize(qint64 bytes);
    void setWritten(qint64 bytes);
    // cacheable: a complete file is moved to its final name; otherwise it is
    // read to its end and then removed.
    void finish(bool complete, bool cacheable = true);

    qint64 expectedSize() const;
    qint64 written() const;
    State state() const;
    bool isCacheable() const;

    // Blocks until more than offset bytes are written, the file stops growing,
    // cancel becomes true or timeoutMs passes (-1: no limit). Returns the
    // number of bytes written at that moment.
    qint64 waitBeyond(qint64 offset, const std::atomic<bool> &cancel, int timeoutMs) const;
    // Wakes every waiting reader so that it rechecks its cancel flag.
    void wakeReaders() const;

    // Once the file has stopped growing: a complete cacheable one is moved to
    // its final name, any other removed. Called by the writer and again by the last
    // reader, since a file still open for reading may refuse both on some
    // systems. True when nothing is left to do.
    bool settle();

private:
    const QString m_path;
    const QString m_finalPath;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_grown;
    qint64 m_expected = 0;
    qint64 m_written = 0;
    State m_state = State::Growing;
    bool m_cacheable = true;
};
