#pragma once

#include <functional>
#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

class QTcpSocket;
class QTimer;
class QWebSocketServer;

// Accepts TCP connections (plain or TLS), reads a bounded request head within a
// deadline, answers GET "/rooms" once per connection and hands WebSocket
// upgrades of "/ws" to a QWebSocketServer. Bodies and pipelined requests are
// refused, so a connection costs at most a few KiB until it becomes a member.
class HttpGate : public QTcpServer
{
    Q_OBJECT

public:
    struct Limits
    {
        int headTimeoutMs = 10000;
        int maxPending = 256;
        int maxPendingPerAddress = 8;
        // Every open connection of an address, members included.
        int maxConnectionsPerAddress = 20;
        // The kernel's buffer for what a member has yet to receive: without a
        // cap it grows to megabytes for every member that stops reading.
        int sendBufferBytes = 256 * 1024;
    };

    static constexpr qint64 maxHeadBytes = 8 * 1024;

    HttpGate(QWebSocketServer *sockets, const Limits &limits, QObject *parent = nullptr);

    void useTls(const QSslConfiguration &configuration);
    // Gives the body of the answer to GET "/rooms", now or later.
    using RoomList = std::function<void(const std::function<void(const QByteArray &)> &)>;
    void setRoomList(RoomList roomList) { m_roomList = std::move(roomList); }

    const Limits &limits() const { return m_limits; }
    int pendingCount() const { return m_pendingTotal; }

    // Connections of one user: an IPv4 address, or the /64 network of an IPv6 one.
    static QString addressKey(const QHostAddress &address);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Pending
    {
        QString key;
        QTimer *deadline = nullptr;
    };

    void readHead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, int status, const QByteArray &reason,
                const QByteArray &body = {});
    void handOver(QTcpSocket *socket);
    void stopWaiting(QTcpSocket *socket);
    void forget(QTcpSocket *socket, const QString &key);

    QWebSocketServer *m_sockets;
    Limits m_limits;
    bool m_tls = false;
    QSslConfiguration m_tlsConfiguration;
    RoomList m_roomList;
    QHash<QTcpSocket *, Pending> m_pending;
    QHash<QString, int> m_pendingByAddress;
    QHash<QString, int> m_connectionsByAddress;
    int m_pendingTotal = 0;
};
