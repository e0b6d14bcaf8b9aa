#include "roommember.h"

#include "roomserver.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace {
// A peer that does not read what we send is cut off rather than buffered for.
constexpr qint64 maxBacklogBytes = 2 * 1024 * 1024;
// Behind by a whole queue (the largest message a room sends): further queues
// are skipped until the member has caught up, then it gets the latest one.
constexpr qint64 behindBytes = 256 * 1024;
constexpr double messagesPerSecond = 8.0;
constexpr double messageBurst = 30.0;
} // namespace

RoomMember::RoomMember(QWebSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_limiter(messagesPerSecond, messageBurst)
{
    m_socket->setParent(this);
    m_lastSeen.start();
    connect(m_socket, &QWebSocket::bytesWritten, this, [this] {
        if (m_skippedQueue && !isBehind()) {
            m_skippedQueue = false;
            emit caughtUp();
        }
    });
}

bool RoomMember::isBehind() const
{
    return m_socket->bytesToWrite() > behindBytes;
}

void RoomMember::skipQueue()
{
    m_skippedQueue = true;
}

bool RoomMember::admitMessage()
{
    if (m_limiter.take()) {
        m_refusedInARow = 0;
        return true;
    }
    ++m_refusedInARow;
    return false;
}

bool RoomMember::mayReportError()
{
    if (m_lastError.isValid() && m_lastError.elapsed() < 1000)
        return false;
    m_lastError.start();
    return true;
}

void RoomMember::send(const QJsonObject &message)
{
    sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RoomMember::sendText(const QString &text)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_socket->bytesToWrite() > maxBacklogBytes) {
        drop("backlog");
        return;
    }
    m_socket->sendTextMessage(text);
}

void RoomMember::closeWith(int code, const QString &reason)
{
    m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void RoomMember::drop(const char *why)
{
    qCInfo(lcRoomServer) << "dropping member" << userid << "of room" << roomId << why;
    // close() would wait for the peer to read everything queued for it.
    m_socket->abort();
}
