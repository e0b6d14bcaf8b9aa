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
    // Whom the per-address caps count this connection against.
    QString addressKey;
    // Names this connection in the room's seats on every node.
    QString key;
    // The room's version that seated this member; 0 while joining.
    qint64 joinedAt = 0;

    // Frames from this connection are refused once it exceeds its rate.
    bool admitMessage();
    // Whether an error answer may go out now (at most one per second).
    bool mayReportError();
    int refusedInARow() const { return m_refusedInARow; }

    qint64 idleMs() const { return m_lastSeen.elapsed(); }
    void touch() { m_lastSeen.start(); }

    // More than a whole queue still waits to go out to this member.
    bool isBehind() const;
    // A queue sent while behind is skipped; caughtUp() asks for the latest one.
    void skipQueue();

    void send(const QJsonObject &message);
    virtual void sendText(const QString &text);
    void closeWith(int code, const QString &reason);
    // Cuts the connection at once, whatever is still waiting to be sent.
    void drop(const char *why);

signals:
    // Sent everything but a little after a queue was skipped.
    void caughtUp();

private:
    QWebSocket *m_socket;
    RateLimiter m_limiter;
    QElapsedTimer m_lastSeen;
    QElapsedTimer m_lastError;
    int m_refusedInARow = 0;
    bool m_skippedQueue = false;
};
