/*
 * Owns one QWebSocket at a time plus three timers: a repeating heartbeat, a single-shot silence
 * check and a single-shot retry. Each socket event and timer is re-emitted as a signal for the
 * client. open, sendText and close do nothing until createSocket has run, and createSocket also
 * makes the heartbeat and silence timers on first use. Every period is a count of m_unitMs, so
 * setTimeUnitMs rescales the heartbeat, silence limit and back-off together.
 */
#include "roomconnection.h"

#include "roomaddress.h"

#include <QTimer>
#include <QWebSocket>

RoomConnection::RoomConnection(QObject *parent)
    : QObject(parent)
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &RoomConnection::retryDue);
}

// The socket has no Qt parent, so it is deleted here; its signals are cut first so its teardown
// emits nothing into this object mid-destruction.
RoomConnection::~RoomConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        delete m_socket;
    }
}

void RoomConnection::createSocket()
{
    // The old socket's signals are cut before deleteLater, so its late events reach no slot.
    // deleteLater defers freeing it to the event loop, so a signal of it that is still being
    // delivered does not run on freed memory.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    m_socket->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
    m_socket->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
    connect(m_socket, &QWebSocket::connected, this, &RoomConnection::connected);
    connect(m_socket, &QWebSocket::disconnected, this, &RoomConnection::disconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RoomConnection::textReceived);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RoomConnection::binaryReceived);
    // Captured by value so the error text comes from the socket that failed, not from whichever
    // socket m_socket points to later.
    QWebSocket *socket = m_socket;
    connect(
        m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) { emit socketError(socket->errorString()); });

    if (!m_heartbeatTimer) {
        m_heartbeatTimer = new QTimer(this);
        // With the defaults, 30 × 1000 = 30000 ms.
        m_heartbeatTimer->setInterval(m_heartbeatInterval * m_unitMs);
        connect(m_heartbeatTimer, &QTimer::timeout, this, &RoomConnection::heartbeatDue);
    }
    if (!m_heartbeatTimeoutTimer) {
        m_heartbeatTimeoutTimer = new QTimer(this);
        m_heartbeatTimeoutTimer->setSingleShot(true);
        m_heartbeatTimeoutTimer->setTimerType(Qt::PreciseTimer);
        connect(m_heartbeatTimeoutTimer, &QTimer::timeout, this, &RoomConnection::silenceCheckDue);
    }
}

void RoomConnection::open(const QUrl &url)
{
    if (!m_socket)
        return;
    m_socket->setSslConfiguration(RoomAddress::sslConfiguration());
    m_socket->open(url);
}

void RoomConnection::sendText(const QString &text)
{
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void RoomConnection::close(bool quietly)
{
    if (!m_socket)
        return;
    // Only the disconnected signal is cut, and only on this socket; the next createSocket connects
    // it again on the new one.
    if (quietly)
        disconnect(m_socket, &QWebSocket::disconnected, this, &RoomConnection::disconnected);
    m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void RoomConnection::setTimeUnitMs(int ms)
{
    // Held to at least 1 ms. The heartbeat interval is re-applied because the timer stores
    // milliseconds, while the silence limit and retry delay read the unit at each call.
    m_unitMs = qMax(ms, 1);
    setHeartbeatInterval(m_heartbeatInterval);
}

void RoomConnection::setHeartbeatInterval(int seconds)
{
    m_heartbeatInterval = seconds;
    if (m_heartbeatTimer)
        m_heartbeatTimer->setInterval(seconds * m_unitMs);
}

int RoomConnection::retryDelayMs(int attempt) const
{
    // With a 1000 ms unit: attempt 1 waits 500 ms, 2 waits 1000, 3 waits 2000, 4 waits 4000, and 5
    // or more wait 8000. Attempts of 0 or below count as 1. With a 1 ms unit, the first delay
    // rounds down to 0.
    const int halves = 1 << qBound(0, attempt - 1, 4);
    return halves * m_unitMs / 2;
}

void RoomConnection::scheduleRetry(int attempt)
{
    // Starting again replaces any retry still pending.
    m_retryTimer->start(retryDelayMs(attempt));
}

bool RoomConnection::retryPending() const
{
    return m_retryTimer->isActive();
}

void RoomConnection::startHeartbeat()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->start();
}

void RoomConnection::stopTimers()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    if (m_heartbeatTimeoutTimer)
        m_heartbeatTimeoutTimer->stop();
    m_retryTimer->stop();
}

void RoomConnection::noteTextFrame()
{
    // Each text frame restarts the single-shot check, so it fires only after a silence of the full
    // limit (by default 30 × 5 × 1000 = 150000 ms).
    m_lastMessageClock.start();
    armSilenceCheck(silenceLimitMs());
}

void RoomConnection::armSilenceCheck(int ms)
{
    if (m_heartbeatTimeoutTimer)
        m_heartbeatTimeoutTimer->start(ms);
}

qint64 RoomConnection::msSinceLastMessage() const
{
    // Before the clock is first started this reports 0, not a long silence.
    return m_lastMessageClock.isValid() ? m_lastMessageClock.elapsed() : 0;
}
