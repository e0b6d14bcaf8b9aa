#include "roommember.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace {
// A peer that does not read what we send is cut off rather than buffered for.
constexpr qint64 maxBacklogBytes = 4 * 1024 * 1024;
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
        closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("backlog"));
        return;
    }
    m_socket->sendTextMessage(text);
}

void RoomMember::closeWith(int code, const QString &reason)
{
    m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

QJsonObject RoomMember::clientListItem() const
{
    return QJsonObject {
        { QStringLiteral("userId"), userid },
        { QStringLiteral("nickname"), nickname },
        { QStringLiteral("avatar_url"), avatar },
    };
}
