/*
 * Runs a QWebSocketServer on a private thread and lets a test thread script it. The constructor
 * starts the thread, moves a context object into it and blocks while the server is created and
 * starts listening there. Every socket lives under that context, so the test thread reaches
 * sockets only through blocking queued calls that run on the server thread. Received frames,
 * request URLs and the open count are written on the server thread under m_mutex and read by the
 * test thread as locked copies. The destructor deletes the context on its own thread before
 * stopping that thread.
 */
#include "scriptedroomserver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QWebSocket>
#include <QWebSocketServer>

ScriptedRoomServer::ScriptedRoomServer()
{
    // The thread must be running before the blocking invocation below, since a
    // BlockingQueuedConnection to an object whose thread has no event loop would wait forever.
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Parented to m_context, so deleting the context in the destructor also deletes the
            // server and every accepted socket.
            m_server = new QWebSocketServer(QStringLiteral("scripted"),
                                            QWebSocketServer::NonSecureMode, m_context);
            QObject::connect(m_server, &QWebSocketServer::newConnection, m_context,
                             [this] { onNewConnection(); });
            // Port 0 lets the system pick a free port; m_port is read inside the same blocking
            // call, so it is set when the constructor returns, and stays 0 if listen failed.
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ScriptedRoomServer::~ScriptedRoomServer()
{
    // The delete has to run on the server thread and before quit(), because after quit() the
    // blocking call would never be served.
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString ScriptedRoomServer::address() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

void ScriptedRoomServer::onNewConnection()
{
    // One newConnection signal can stand for several pending connections, so the loop drains them
    // all.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(m_context);
        // m_sockets is only touched on the server thread and needs no lock; the last element is
        // the newest connection.
        m_sockets.append(socket);
        {
            QMutexLocker lock(&m_mutex);
            m_urls.append(socket->requestUrl());
            // m_urls only grows, so it lists every connection ever accepted, while m_open drops
            // again on disconnect.
            ++m_open;
        }
        QObject::connect(socket, &QWebSocket::textMessageReceived, m_context,
                         [this](const QString &text) {
                             QMutexLocker lock(&m_mutex);
                             m_received.append(text);
                         });
        // Removing the socket makes the previous still-open connection the newest; deleteLater is
        // used because this runs inside the socket's own signal.
        QObject::connect(socket, &QWebSocket::disconnected, m_context, [this, socket] {
            m_sockets.removeOne(socket);
            socket->deleteLater();
            QMutexLocker lock(&m_mutex);
            --m_open;
        });
    }
}

QStringList ScriptedRoomServer::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

QList<QJsonObject> ScriptedRoomServer::receivedObjects() const
{
    QList<QJsonObject> objects;
    for (const QString &text : received())
        objects.append(QJsonDocument::fromJson(text.toUtf8()).object());
    return objects;
}

int ScriptedRoomServer::countAction(int action) const
{
    int n = 0;
    for (const QJsonObject &o : receivedObjects())
        n += o.value(QLatin1String("action")).toInt(-1) == action ? 1 : 0;
    return n;
}

int ScriptedRoomServer::countHeartbeats() const
{
    int n = 0;
    for (const QJsonObject &o : receivedObjects())
        n += o.value(QLatin1String("type")).toString() == QLatin1String("heartbeat") ? 1 : 0;
    return n;
}

void ScriptedRoomServer::clearReceived()
{
    QMutexLocker lock(&m_mutex);
    // Only the frames are cleared; request URLs and the open count stay.
    m_received.clear();
}

QList<QUrl> ScriptedRoomServer::requestUrls() const
{
    QMutexLocker lock(&m_mutex);
    return m_urls;
}

int ScriptedRoomServer::openConnections() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

void ScriptedRoomServer::send(const QString &text)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, text] {
            // With no open connection the text is dropped without error.
            if (!m_sockets.isEmpty())
                m_sockets.last()->sendTextMessage(text);
        },
        Qt::BlockingQueuedConnection);
}

void ScriptedRoomServer::send(const QJsonObject &object)
{
    send(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void ScriptedRoomServer::closeNewest(QWebSocketProtocol::CloseCode code)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, code] {
            if (!m_sockets.isEmpty())
                m_sockets.last()->close(code);
        },
        Qt::BlockingQueuedConnection);
}

void ScriptedRoomServer::setHoldHandshakes(bool hold)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, hold] {
            // Pausing first lets one path serve both cases: with hold false, accepting resumes at
            // once.
            m_server->pauseAccepting();
            if (!hold)
                m_server->resumeAccepting();
        },
        Qt::BlockingQueuedConnection);
}
