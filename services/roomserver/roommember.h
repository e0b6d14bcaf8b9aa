#pragma once

#include "ratelimiter.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QWebSocket;

// One connection of a room. Its identity (user id, nickname, avatar) comes
// from the connection's query and never from the messages it sends later.
class RoomMember : public QObject
{
    Q_OBJECT

public:
    RoomMember(QWebSocket *socket, QObject *parent = nullptr);

    QWebSocket *socket() const { return m_socket; }

    QString userid;
    QString nickname;
    QString avatar;
    QString roomId;

    // Frames from this connection are refused once it exceeds its rate.
    bool admitMessage();
    // Whether an error answer may go out now (at most one per second).
    bool mayReportError();
    int refusedInARow() const { return m_refusedInARow; }

    qint64 idleMs() const { return m_lastSeen.elapsed(); }
    void touch() { m_lastSeen.start(); }

    void send(const QJsonObject &message);
    void sendText(const QString &text);
    void closeWith(int code, const QString &reason);

    QJsonObject clientListItem() const;

private:
    QWebSocket *m_socket;
    RateLimiter m_limiter;
    QElapsedTimer m_lastSeen;
    QElapsedTimer m_lastError;
    int m_refusedInARow = 0;
};
