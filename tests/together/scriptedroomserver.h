#pragma once

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QWebSocketProtocol>

class QWebSocket;
class QWebSocketServer;

// A WebSocket server on 127.0.0.1 in its own thread that records what the
// client sends and sends exactly what a test tells it to.
class ScriptedRoomServer
{
public:
    ScriptedRoomServer();
    ~ScriptedRoomServer();

    quint16 port() const { return m_port; }
    // "ws://127.0.0.1:<port>", the form of the room-server setting.
    QString address() const;

    // Every text frame received so far, over all connections.
    QStringList received() const;
    QList<QJsonObject> receivedObjects() const;
    // Received objects with this "action" (heartbeats have none).
    int countAction(int action) const;
    int countHeartbeats() const;
    void clearReceived();

    QList<QUrl> requestUrls() const;
    int openConnections() const;

    // Sent on the newest connection.
    void send(const QString &text);
    void send(const QJsonObject &object);
    void closeNewest(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    // When set, new connections are accepted at the TCP level but never answered.
    void setHoldHandshakes(bool hold);

private:
    void onNewConnection();

    QThread m_thread;
    QObject *m_context = nullptr; // lives in m_thread
    QWebSocketServer *m_server = nullptr;
    QList<QWebSocket *> m_sockets;
    mutable QMutex m_mutex;
    QStringList m_received;
    QList<QUrl> m_urls;
    int m_open = 0;
    quint16 m_port = 0;
};
