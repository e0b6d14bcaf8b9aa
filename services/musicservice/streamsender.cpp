/*
 * Sends a byte range of a memory-mapped file as an HTTP reply, a slice at a time, optionally
 * throttled or cut short. start creates a sender parented to the socket, and open maps the file,
 * works out the byte window and writes the reply head. pump then writes slices on every
 * bytesWritten and, when a rate is set, on a 20 ms timer. finish stops the timer, closes the
 * connection when the reply cannot be followed by another, and schedules the sender's deletion.
 */
#include "streamsender.h"

#include "httpexchange.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace MusicService {

namespace {

// Largest single write, so one pump call never queues a whole large file at once.
constexpr qint64 kSlice = 256 * 1024;
constexpr qint64 kHighWater = 1024 * 1024; // keep the socket buffer about this full
constexpr int kTickMs = 20;

} // namespace

bool StreamSender::start(QTcpSocket *socket, const StreamPlan &plan)
{
    // The socket is the parent, so the sender dies with the socket; a sender whose file cannot be
    // opened or mapped is deleted here.
    auto *sender = new StreamSender(socket, plan);
    if (!sender->open()) {
        delete sender;
        return false;
    }
    sender->pump();
    return true;
}

StreamSender::StreamSender(QTcpSocket *socket, const StreamPlan &plan)
    : QObject(socket)
    , m_socket(socket)
    , m_plan(plan)
{
}

bool StreamSender::open()
{
    m_file = new QFile(m_plan.path, this);
    if (!m_file->open(QIODevice::ReadOnly))
        return false;
    // A negative end means the end of the file: for fileSize 1000 it becomes 999.
    if (m_plan.to < 0)
        m_plan.to = m_plan.fileSize - 1;
    // An empty file is not mapped; m_data stays null and the window is empty, so it is never read.
    if (m_plan.fileSize > 0) {
        m_data = m_file->map(0, m_plan.fileSize);
        if (!m_data)
            return false;
    }
    m_pos = m_plan.from;
    m_limit = m_plan.to + 1;
    // cutAfter counts body bytes: with from 100, to 999 and cutAfter 300 the limit is 400, so
    // bytes 100 to 399 go out.
    if (m_plan.cutAfter >= 0)
        m_limit = std::min(m_limit, m_plan.from + m_plan.cutAfter);
    // Content-Length announces the whole range even when the body is cut, so the client sees a
    // body shorter than promised.
    const qint64 bodyLength = m_plan.to + 1 - m_plan.from;
    // The connection closes when keep-alive is off, when no length marks where the body ends, or
    // when the body is cut short.
    m_closeAfter = !m_plan.keepAlive || !m_plan.sendLength || m_limit < m_plan.to + 1;

    HeaderList headers { { "Content-Type", m_plan.contentType }, { "Accept-Ranges", "bytes" } };
    if (m_plan.sendLength)
        headers.append({ "Content-Length", QByteArray::number(bodyLength) });
    if (m_plan.partial) {
        headers.append({ "Content-Range",
                         "bytes " + QByteArray::number(m_plan.from) + '-'
                             + QByteArray::number(m_plan.to) + '/'
                             + QByteArray::number(m_plan.fileSize) });
    }
    headers.append({ QByteArray("Connection"), QByteArray(m_closeAfter ? "close" : "keep-alive") });
    m_socket->write(HttpWriter::head(m_plan.partial ? 206 : 200, headers));
    // A head-only reply announces the real length but sends no body; the first pump finishes at
    // once.
    if (m_plan.headOnly)
        m_limit = m_pos;

    connect(m_socket, &QTcpSocket::bytesWritten, this, &StreamSender::pump);
    // When throttled, pump can stop with the socket buffer empty, so no bytesWritten would arrive;
    // the timer keeps the stream moving.
    if (m_plan.rate > 0) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kTickMs);
        connect(m_timer, &QTimer::timeout, this, &StreamSender::pump);
        m_timer->start();
    }
    m_clock.start();
    return true;
}

void StreamSender::pump()
{
    if (m_done || !m_socket)
        return;
    while (m_pos < m_limit && m_socket->bytesToWrite() < kHighWater) {
        qint64 n = std::min(kSlice, m_limit - m_pos);
        if (m_plan.rate > 0) {
            // The budget is what the rate allows so far minus what has gone out: at 100000 B/s
            // after 250 ms it is 25000 minus m_sent.
            const qint64 allowed = m_plan.rate * m_clock.elapsed() / 1000 - m_sent;
            n = std::min(n, allowed);
            if (n <= 0)
                return;
        }
        const qint64 written = m_socket->write(reinterpret_cast<const char *>(m_data) + m_pos, n);
        // A failed write leaves m_pos unchanged; the next bytesWritten or tick tries again.
        if (written <= 0)
            return;
        m_pos += written;
        m_sent += written;
    }
    if (m_pos >= m_limit)
        finish();
}

void StreamSender::finish()
{
    m_done = true;
    if (m_timer)
        m_timer->stop();
    if (m_closeAfter) {
        // Sends what is buffered, then closes: a cut body ends early.
        m_socket->disconnectFromHost();
    }
    // Ends further pump calls from bytesWritten before the deferred delete runs.
    disconnect(m_socket, nullptr, this, nullptr);
    deleteLater();
}

} // namespace MusicService
