/*
 * Keeps one running instance per scoped key. The constructor tries a lock file in the temporary
 * directory. The holder of the lock opens a local server under the scoped name, while a later
 * instance only marks itself as running. That later instance calls notifyRunningInstance to
 * connect to the server, and the holder answers each connection by raising the window given to
 * setWindow.
 */
#include "singleapplication.h"

#include "core/logging.h"
#include "platform/instancescope.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

SingleApplication::SingleApplication(const QString &key, QObject *parent)
    : QObject(parent)
    , m_name(serverName(key))
    , m_lock(std::make_unique<QLockFile>(lockFilePath(key)))
{
    // Age alone never makes a lock stale; a lock of a dead process is still taken over.
    m_lock->setStaleLockTime(0);
    // This waits up to 100 ms for the lock. Failure means another process holds it, so no server
    // is started.
    if (!m_lock->tryLock(100)) {
        m_running = true;
        return;
    }
    // This clears a server entry left by a process that died; otherwise listen could fail on the
    // old name.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        qCWarning(lcApp) << "Single-instance server cannot listen:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
}

SingleApplication::~SingleApplication()
{
    if (m_server)
        m_server->close();
    if (m_lock->isLocked())
        m_lock->unlock();
}

QString SingleApplication::lockFilePath(const QString &key)
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/')
        + InstanceScope::scopedName(key) + QStringLiteral(".lock");
}

QString SingleApplication::serverName(const QString &key)
{
    return InstanceScope::scopedName(key);
}

void SingleApplication::notifyRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name, QIODevice::WriteOnly);
    if (socket.waitForConnected(1000)) {
        // Nothing is written; the connection itself is the signal.
        socket.waitForBytesWritten(100);
        socket.close();
    }
}

void SingleApplication::onNewConnection()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        // Each pending connection is read briefly and then dropped; its content is not used.
        connection->waitForReadyRead(100);
        delete connection;
    }
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
}
