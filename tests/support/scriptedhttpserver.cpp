/*
 * Runs a minimal HTTP/1.1 test server on a worker thread: Private is moved to that thread, and its
 * QTcpServer and sockets are created there as its children. Each connection gathers bytes until
 * parse sees a complete request. replyFor then records the request and picks a queued reply for
 * the path, else the fixed reply, else a 404, and answer writes the reply, hangs or aborts. Test
 * code on the calling thread changes replies and reads recorded requests through the public
 * methods, which share three containers with the server thread under one mutex.
 */
#include "scriptedhttpserver.h"

#include "core/servicesettings.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

// Only body, status and delay are set; kind stays Answer and contentType keeps its JSON default.
ScriptedReply ScriptedReply::json(const QByteArray &body, int status, int delayMs)
{
    ScriptedReply reply;
    reply.body = body;
    reply.status = status;
    reply.delayMs = delayMs;
    return reply;
}

// Hang and Drop replies ignore status, body and delay, because answer returns before it reads
// them.
ScriptedReply ScriptedReply::hang()
{
    ScriptedReply reply;
    reply.kind = Kind::Hang;
    return reply;
}

ScriptedReply ScriptedReply::drop()
{
    ScriptedReply reply;
    reply.kind = Kind::Drop;
    return reply;
}

QString RecordedRequest::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QStringList RecordedRequest::queryKeys() const
{
    QStringList keys;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        keys << item.first;
    return keys;
}

namespace {

// Supplies the reason phrase of the status line; codes not listed get the generic word, so status
// 429 produces "HTTP/1.1 429 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

struct ScriptedHttpServer::Private : QObject
{
    QThread thread;
    QTcpServer *server = nullptr;
    // Written in the server thread by start; the constructor's blocking invocation has finished by
    // the time test code reads it.
    quint16 port = 0;

    // Guards replies, queued and recorded; it is mutable so const accessors such as requests() can
    // lock it.
    mutable QMutex mutex;
    QHash<QString, ScriptedReply> replies;
    QHash<QString, QQueue<ScriptedReply>> queued;
    QList<RecordedRequest> recorded;

    // Runs in the server thread.
    void start()
    {
        server = new QTcpServer(this);
        // Port 0 lets the system choose a free port, which is read back on the next line.
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
        connect(server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection on each signal, since one signal can cover several
            // connections.
            while (QTcpSocket *socket = server->nextPendingConnection())
                serve(socket);
        });
    }

    void stop()
    {
        // Deletes the server and any live sockets, all direct children of this object, while still
        // running in their thread.
        const auto children = findChildren<QObject *>(Qt::FindDirectChildrenOnly);
        qDeleteAll(children);
        server = nullptr;
    }

    void serve(QTcpSocket *socket)
    {
        // Reparenting to this object lets stop() find the socket among its direct children.
        socket->setParent(this);
        // The shared buffer, captured by the lambda, keeps partial data for this socket between
        // readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            RecordedRequest request;
            // An incomplete request leaves its bytes in the buffer and waits for the next
            // readyRead.
            if (!parse(*buffer, &request))
                return;
            buffer->clear();
            answer(socket, request);
        });
    }

    static bool parse(const QByteArray &buffer, RecordedRequest *request)
    {
        // Nothing is parsed until the blank line that ends the headers has arrived.
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // For "GET /api/x?a=1 HTTP/1.1" the method is "GET" and the raw target is "/api/x?a=1".
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() < 2)
            return false;
        request->method = requestLine.at(0);
        request->target = requestLine.at(1);
        // Header lines start at index 1. The '\r' left by splitting on '\n' is removed by trimmed.
        // Lines with no colon, or with a colon first, are skipped, and a repeated name keeps its
        // last value.
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request->headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                        lines.at(i).mid(colon + 1).trimmed());
        }
        // A missing or unreadable Content-Length counts as 0. For example, headers ending at 100
        // with length 5 need at least 109 bytes before the body is taken.
        const int length = request->headers.value("content-length", "0").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return false;
        request->body = buffer.mid(headerEnd + 4, length);
        const int question = request->target.indexOf('?');
        // Only the path is percent-decoded; the query text goes to QUrlQuery as received.
        const QByteArray rawPath = question < 0 ? request->target : request->target.left(question);
        request->path = QUrl::fromPercentEncoding(rawPath);
        if (question >= 0)
            request->query = QUrlQuery(QString::fromLatin1(request->target.mid(question + 1)));
        return true;
    }

    // The request is recorded before a reply is chosen, so requests() also lists requests that got
    // a hang, a drop or a 404. Queued replies win over the fixed one until their queue is empty.
    ScriptedReply replyFor(const RecordedRequest &request)
    {
        QMutexLocker lock(&mutex);
        recorded.append(request);
        auto queue = queued.find(request.path);
        if (queue != queued.end() && !queue->isEmpty())
            return queue->dequeue();
        if (replies.contains(request.path))
            return replies.value(request.path);
        // Unknown paths get an Answer with status 404, an empty body and the JSON content type.
        ScriptedReply missing;
        missing.status = 404;
        return missing;
    }

    void answer(QTcpSocket *socket, const RecordedRequest &request)
    {
        const ScriptedReply reply = replyFor(request);
        // A hung socket stays open without a reply until the peer disconnects or stop() deletes
        // it.
        if (reply.kind == ScriptedReply::Kind::Hang)
            return;
        if (reply.kind == ScriptedReply::Kind::Drop) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // The guard lets a delayed send skip a socket that was deleted after disconnecting in the
        // meantime.
        QPointer<QTcpSocket> guarded(socket);
        auto send = [guarded, reply] {
            if (!guarded)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                + reasonPhrase(reply.status) + "\r\n";
            head += "Content-Type: " + reply.contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            // Every reply ends the exchange: the header tells the client the connection closes,
            // and disconnectFromHost closes it once the pending data is written.
            head += "Connection: close\r\n\r\n";
            guarded->write(head + reply.body);
            guarded->disconnectFromHost();
        };
        // The socket is the timer's context, so the delayed send is dropped if the socket is
        // destroyed first.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }
};

ScriptedHttpServer::ScriptedHttpServer()
    : d(std::make_unique<Private>())
{
    // Children created later in Private's slots live in the new thread too; start then runs there
    // and blocks the caller until the port is known.
    d->moveToThread(&d->thread);
    d->thread.start();
    QMetaObject::invokeMethod(
        d.get(), [this] { d->start(); }, Qt::BlockingQueuedConnection);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    // stop must run in the server thread, where the server and sockets live, before that thread is
    // told to quit.
    QMetaObject::invokeMethod(
        d.get(), [this] { d->stop(); }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 ScriptedHttpServer::port() const
{
    return d->port;
}

QString ScriptedHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void ScriptedHttpServer::useAsService() const
{
    qputenv("MIRELO_SERVICE_BASE", (baseUrl() + QStringLiteral("/api")).toUtf8());
    ServiceSettings::reload();
}

void ScriptedHttpServer::setReply(const QString &path, const ScriptedReply &reply)
{
    QMutexLocker lock(&d->mutex);
    d->replies.insert(path, reply);
}

void ScriptedHttpServer::queueReply(const QString &path, const ScriptedReply &reply)
{
    QMutexLocker lock(&d->mutex);
    // operator[] creates the path's queue on first use, and each call appends to its end.
    d->queued[path].enqueue(reply);
}

QList<RecordedRequest> ScriptedHttpServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->recorded;
}

// Compares with the decoded path, which never includes the query.
QList<RecordedRequest> ScriptedHttpServer::requests(const QString &path) const
{
    QMutexLocker lock(&d->mutex);
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : d->recorded) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void ScriptedHttpServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->recorded.clear();
}

// Unlike clearRequests, this also removes fixed and queued replies, so every path answers 404
// again.
void ScriptedHttpServer::reset()
{
    QMutexLocker lock(&d->mutex);
    d->recorded.clear();
    d->replies.clear();
    d->queued.clear();
}
