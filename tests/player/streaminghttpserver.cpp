/*
 * Runs the scripted HTTP server, with a QTcpServer living on a worker thread. Each accepted socket
 * gets an Exchange that reads the request head, copies the matching route from the shared tables,
 * records the request and writes the status line and headers. It then sends the body on a timer in
 * paced chunks. The route, count, header and release tables are shared between that thread and the
 * test's thread, so each access to them takes one mutex. The constructor returns only after the
 * listener is up and its port is known, and the destructor deletes the listener on the worker
 * thread before stopping it.
 */
#include "streaminghttpserver.h"

#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

const char *reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// One connection: reads the request head, then writes the scripted answer.
class Exchange : public QObject
{
public:
    // Parented to the socket, which deletes itself after disconnecting, taking the exchange and
    // its timer with it.
    Exchange(StreamingHttpServer *server, QTcpSocket *socket)
        : QObject(socket)
        , m_server(server)
        , m_socket(socket)
        , m_timer(new QTimer(this))
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readHead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(m_timer, &QTimer::timeout, this, [this] { sendMore(); });
    }

private:
    void readHead()
    {
        // Once the head is handled, any later data on the connection is ignored.
        if (m_started)
            return;
        m_head += m_socket->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_started = true;
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QString target = QString::fromLatin1(requestLine.value(1));
        qint64 rangeStart = -1;
        for (const QByteArray &line : lines) {
            const QByteArray lower = line.trimmed().toLower();
            // Lowercased, so the header name matches in any case; "range: bytes=" is 13
            // characters, so "Range: bytes=1000-" gives 1000.
            if (lower.startsWith("range: bytes=")) {
                const QByteArray spec = lower.mid(13);
                rangeStart = spec.left(spec.indexOf('-')).toLongLong();
            }
        }
        QString key;
        // An unknown target gets a 404 with a short text body, still counted under its path.
        if (!m_server->findRoute(target, m_route, key)) {
            m_route = {};
            m_route.status = 404;
            m_route.contentType = "text/plain";
            m_route.body = "not found";
        }
        m_key = key;
        m_server->countRequest(key, m_head.left(end));

        QByteArray head;
        qint64 total = m_route.body.size();
        int status = m_route.status;
        // A partial answer is given only for a 200 route with ranges on and a start inside the
        // body. A start of 0, or one past the end, gets the full body with 200.
        if (status == 200 && m_route.ranges && rangeStart > 0 && rangeStart < total) {
            status = 206;
            m_offset = rangeStart;
        }
        head += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
        head += "Content-Type: " + m_route.contentType + "\r\n";
        if (m_route.ranges && m_route.status == 200)
            head += "Accept-Ranges: bytes\r\n";
        if (status == 206) {
            // For a 5000-byte body and a start of 1000, this writes "bytes 1000-4999/5000" and a
            // Content-Length of 4000.
            head += "Content-Range: bytes " + QByteArray::number(m_offset) + '-'
                + QByteArray::number(total - 1) + '/' + QByteArray::number(total) + "\r\n";
        }
        if (m_route.sendLength)
            head += "Content-Length: " + QByteArray::number(total - m_offset) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        // At least 5 ms pass between sends, and the first chunk goes out at once.
        m_timer->start(qMax(m_route.intervalMs, 5));
        sendMore();
    }

    void sendMore()
    {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
            m_timer->stop();
            return;
        }
        // Keep the socket's own buffer short so that the pace is real.
        if (m_socket->bytesToWrite() > 65536)
            return;
        const qint64 total = m_route.body.size();
        qint64 limit = total;
        // While held, limit stops at holdAt, and each tick writes nothing until release() is seen.
        if (m_route.holdAt >= 0 && !m_server->isReleased(m_key))
            limit = qMin(limit, m_route.holdAt);
        if (m_route.cutAt >= 0)
            limit = qMin(limit, m_route.cutAt);
        qint64 size = limit - m_offset;
        if (m_route.chunkSize > 0)
            size = qMin<qint64>(size, m_route.chunkSize);
        if (size > 0) {
            m_socket->write(m_route.body.constData() + m_offset, size);
            m_offset += size;
        }
        const bool cut = m_route.cutAt >= 0 && m_offset >= m_route.cutAt;
        // A cut aborts the connection without an orderly close, so the client sees the body end
        // early; a complete body closes normally.
        if (m_offset >= total || cut) {
            m_timer->stop();
            if (cut)
                m_socket->abort();
            else
                m_socket->disconnectFromHost();
        }
    }

    StreamingHttpServer *m_server;
    QPointer<QTcpSocket> m_socket;
    QTimer *m_timer;
    QByteArray m_head;
    bool m_started = false;
    StreamingHttpServer::Route m_route;
    QString m_key;
    qint64 m_offset = 0;
};

} // namespace

StreamingHttpServer::StreamingHttpServer()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("StreamingHttpServer"));
    m_thread->start();
    // Blocks the constructor until the worker thread has set up the listener and stored m_port.
    QSemaphore ready;
    auto *core = new QObject;
    core->moveToThread(m_thread);
    m_core = core;
    QMetaObject::invokeMethod(
        core,
        [this, core, &ready] {
            auto *tcp = new QTcpServer(core);
            QObject::connect(tcp, &QTcpServer::newConnection, core, [this, tcp] {
                while (QTcpSocket *socket = tcp->nextPendingConnection())
                    new Exchange(this, socket);
            });
            tcp->listen(QHostAddress::LocalHost, 0);
            m_port = tcp->serverPort();
            ready.release();
        },
        Qt::QueuedConnection);
    ready.acquire();
}

StreamingHttpServer::~StreamingHttpServer()
{
    QMetaObject::invokeMethod(
        m_core, [core = m_core] { delete core; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString StreamingHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void StreamingHttpServer::setRoute(const QString &path, const Route &route)
{
    QMutexLocker locker(&m_mutex);
    m_routes.insert(path, route);
    // A new route starts held again, even if the path was released before.
    m_released.remove(path);
}

int StreamingHttpServer::requestCount(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    return m_counts.value(path);
}

QByteArray StreamingHttpServer::lastRequestHeaders(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    return m_headers.value(path);
}

void StreamingHttpServer::release(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_released.insert(path, true);
}

bool StreamingHttpServer::findRoute(const QString &target, Route &route, QString &key)
{
    QMutexLocker locker(&m_mutex);
    // Without a '?', indexOf gives -1 and left(-1) gives the whole target, so both candidates are
    // the same.
    const QString path = target.left(target.indexOf(QLatin1Char('?')));
    for (const QString &candidate : { target, path }) {
        const auto it = m_routes.constFind(candidate);
        if (it != m_routes.constEnd()) {
            route = it.value();
            key = candidate;
            return true;
        }
    }
    // On a miss, the key is the path without its query, and that key names the 404 in the counts.
    key = path;
    return false;
}

void StreamingHttpServer::countRequest(const QString &key, const QByteArray &headers)
{
    QMutexLocker locker(&m_mutex);
    ++m_counts[key];
    m_headers.insert(key, headers);
}

bool StreamingHttpServer::isReleased(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_released.value(key);
}
