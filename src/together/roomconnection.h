#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QTimer;
class QWebSocket;

// The socket of the room client with its keep-alive timers. It knows nothing
// of rooms: it reports what the socket does and when a heartbeat or a silence
// check is due, and the client decides.
class RoomConnection : public QObject
{
    Q_OBJECT

public:
    // Frames above this size end the connection instead of filling memory.
    static constexpr quint64 maxIncomingBytes = 4 * 1024 * 1024;

    explicit RoomConnection(QObject *parent = nullptr);
    ~RoomConnection() override;

    // Releases the current socket (signals cut, not closed) and makes a new one.
    void createSocket();
    bool hasSocket() const { return m_socket != nullptr; }
    QWebSocket *socket() const { return m_socket; }
    void open(const QUrl &url);
    void sendText(const QString &text);
    // Closes normally; with `quietly` the closing is not reported as a disconnection.
    void close(bool quietly);

    // Every period of the connection (heartbeat, silence limit, back-off) is
    // counted in this unit: a second, unless a test makes time pass faster.
    int timeUnitMs() const { return m_unitMs; }
    void setTimeUnitMs(int ms);

    // In units (seconds).
    int heartbeatInterval() const { return m_heartbeatInterval; }
    void setHeartbeatInterval(int seconds);
    void startHeartbeat();
    void stopTimers();
    // An incoming text frame: restarts the clock and arms the silence check.
    void noteTextFrame();
    void armSilenceCheck(int ms);
    void startClock() { m_lastMessageClock.start(); }
    qint64 msSinceLastMessage() const;
    int silenceLimitMs() const { return m_heartbeatInterval * 5 * m_unitMs; }

    // The wait before the attempt-th try (from 1) to connect again: half a
    // unit, doubling up to eight units.
    int retryDelayMs(int attempt) const;
    void scheduleRetry(int attempt);
    bool retryPending() const;

signals:
    void connected();
    void disconnected();
    void textReceived(const QString &text);
    void binaryReceived(const QByteArray &data);
    void socketError(const QString &message);
    void heartbeatDue();
    void silenceCheckDue();
    void retryDue();

private:
    QWebSocket *m_socket = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    QTimer *m_heartbeatTimeoutTimer = nullptr;
    QTimer *m_retryTimer;
    int m_heartbeatInterval = 30;
    int m_unitMs = 1000;
    QElapsedTimer m_lastMessageClock;
};
