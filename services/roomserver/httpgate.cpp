/*
 * Accepts TCP or TLS connections in front of a QWebSocketServer. Each accepted socket is counted
 * under its address key and kept pending with a deadline timer. Its request head is peeked, not
 * consumed, and parsed; the socket is then either answered and closed or handed to the WebSocket
 * server with the head still buffered. stopWaiting frees the pending slot at handover, but the
 * per-address connection count is released only by forget when the socket is destroyed, so members
 * keep counting against maxConnectionsPerAddress.
 */
#include "httpgate.h"

#include "roomserver.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocketServer>
#include <unistd.h>

namespace {

// A member's connection reads frames of up to 16 KiB whole.
constexpr qint64 memberReadBufferBytes = 64 * 1024;

} // namespace

HttpGate::HttpGate(QWebSocketServer *sockets, const Limits &limits, QObject *parent)
    : QTcpServer(parent)
    , m_sockets(sockets)
    , m_limits(limits)
{
}

void HttpGate::useTls(const QSslConfiguration &configuration)
{
    m_tls = true;
    m_tlsConfiguration = configuration;
}

// Every IPv4 address is its own key.
QString HttpGate::addressKey(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    Q_IPV6ADDR network = address.toIPv6Address();
    // Zeroing the last eight bytes keeps the /64 prefix: 2001:db8:1:2:a:b:c:d becomes
    // 2001:db8:1:2::/64.
    for (int i = 8; i < 16; ++i)
        network[i] = 0;
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

void HttpGate::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
    // The socket never took the descriptor, so it is closed directly.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    const QString key = addressKey(socket->peerAddress());
    // A connection is refused when the total pending count, the address's pending count or the
    // address's open connections are already at their caps.
    if (m_pendingTotal >= m_limits.maxPending
        || m_pendingByAddress.value(key) >= m_limits.maxPendingPerAddress
        || m_connectionsByAddress.value(key) >= m_limits.maxConnectionsPerAddress) {
        qCDebug(lcRoomServer) << "refused a connection from" << key;
        // abort drops the connection at once, without sending anything.
        socket->abort();
        delete socket;
        return;
    }
    ++m_connectionsByAddress[key];
    ++m_pendingByAddress[key];
    ++m_pendingTotal;

    // The timer belongs to the socket, so it is deleted with it; until handover it aborts both
    // slow senders and peers that do not read their answer.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(m_limits.headTimeoutMs);
    m_pending.insert(socket, { key, deadline });

    // forget runs when the socket is destroyed, which undoes the counts taken above on every path.
    connect(socket, &QObject::destroyed, this, [this, socket, key] { forget(socket, key); });
    connect(socket, &QAbstractSocket::disconnected, this, [socket] { socket->deleteLater(); });
    connect(socket, &QIODevice::readyRead, this, [this, socket] { readHead(socket); });
    // Qt stops reading from the network once this much is buffered.
    socket->setReadBufferSize(maxHeadBytes);
    if (m_tls) {
        auto *tls = static_cast<QSslSocket *>(socket);
        tls->setSslConfiguration(m_tlsConfiguration);
        tls->startServerEncryption();
    }
}

void HttpGate::readHead(QTcpSocket *socket)
{
    // peek leaves the bytes buffered so the WebSocket server can read the same head; each
    // readyRead parses again from the start.
    const QByteArray buffered = socket->peek(maxHeadBytes);
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        // The read buffer is capped at maxHeadBytes, so a head with no blank line within 8 KiB can
        // never complete.
        if (buffered.size() >= maxHeadBytes)
            answer(socket, 431, "Request Header Fields Too Large");
        return;
    }
    // Splitting on '\n' leaves a '\r' at the end of each line; trimmed removes it below.
    const QList<QByteArray> lines = buffered.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        answer(socket, 400, "Bad Request");
        return;
    }
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with an empty name, makes the whole head invalid.
        if (colon <= 0) {
            answer(socket, 400, "Bad Request");
            return;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated headers are joined with ", ", so "upgrade" sent twice no longer matches
        // "websocket".
        headers.insert(name, headers.contains(name) ? headers.value(name) + ", " + value : value);
    }

    // Any transfer-encoding, or a content-length other than "0", counts as a body.
    const bool hasBody = headers.contains("transfer-encoding")
        || (headers.contains("content-length") && headers.value("content-length") != "0");
    if (hasBody) {
        answer(socket, 413, "Payload Too Large");
        return;
    }
    const QByteArray method = requestLine.at(0);
    const QString path = QUrl::fromEncoded(requestLine.at(1)).path();
    if (path == QLatin1String("/rooms")) {
        // One answer per connection: requests sent behind this one are never read.
        if (method != "GET") {
            answer(socket, 405, "Method Not Allowed");
        } else if (!m_roomList) {
            answer(socket, 200, "OK", QByteArrayLiteral("[]"));
        } else {
            // Reading stops before the callback, which may run later, so data that arrives
            // meanwhile triggers no second answer.
            disconnect(socket, &QIODevice::readyRead, this, nullptr);
            // The socket can be destroyed before the room list arrives; the guard then turns null
            // and the answer is skipped.
            QPointer<QTcpSocket> guard(socket);
            m_roomList([this, guard](const QByteArray &body) {
                if (guard)
                    answer(guard, 200, "OK", body);
            });
        }
        return;
    }
    if (path != QLatin1String("/ws")) {
        answer(socket, 404, "Not Found");
        return;
    }
    const bool upgrade = headers.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    // Bytes past the head and its blank line mean data sent behind the upgrade request, which is
    // refused.
    const bool sentMore = socket->bytesAvailable() > end + 4;
    if (method != "GET" || !upgrade || sentMore) {
        answer(socket, 400, "Bad Request");
        return;
    }
    handOver(socket);
}

void HttpGate::answer(QTcpSocket *socket, int status, const QByteArray &reason,
                      const QByteArray &body)
{
    disconnect(socket, &QIODevice::readyRead, this, nullptr);
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    // Only successful answers carry the JSON room list.
    if (status == 200)
        response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(response);
    // The head deadline still runs: a peer that does not read the answer is cut off.
    socket->disconnectFromHost();
}

void HttpGate::handOver(QTcpSocket *socket)
{
    // Frees the pending slot and deletes the deadline, so a member is not aborted once
    // headTimeoutMs has passed.
    stopWaiting(socket);
    disconnect(socket, &QIODevice::readyRead, this, nullptr);
    disconnect(socket, &QAbstractSocket::disconnected, this, nullptr);
    // Lifts the cap set for reading the head to the size a member needs.
    socket->setReadBufferSize(memberReadBufferBytes);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, m_limits.sendBufferBytes);
    // It reads the head we peeked at, answers the upgrade and deletes the
    // socket once it disconnects.
    m_sockets->handleConnection(socket);
}

void HttpGate::stopWaiting(QTcpSocket *socket)
{
    const auto it = m_pending.constFind(socket);
    if (it == m_pending.cend())
        return;
    const Pending pending = it.value();
    m_pending.erase(it);
    // Deleting the timer also stops it.
    delete pending.deadline;
    --m_pendingTotal;
    // Entries are removed at zero so the tables hold only addresses that still have connections.
    if (--m_pendingByAddress[pending.key] <= 0)
        m_pendingByAddress.remove(pending.key);
}

// A socket destroyed while still pending releases its pending slot here; its deadline timer is a
// child of the socket and is already gone.
void HttpGate::forget(QTcpSocket *socket, const QString &key)
{
    const auto it = m_pending.constFind(socket);
    if (it != m_pending.cend()) {
        m_pending.erase(it);
        --m_pendingTotal;
        if (--m_pendingByAddress[key] <= 0)
            m_pendingByAddress.remove(key);
    }
    if (--m_connectionsByAddress[key] <= 0)
        m_connectionsByAddress.remove(key);
}
