#pragma once

#include <functional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

struct redisAsyncContext;
struct redisReply;
class QSocketNotifier;

// One connection to Redis through hiredis's asynchronous API, driven by the
// Qt event loop. Reconnects on its own with back-off while it is lost.
class RedisClient : public QObject
{
    Q_OBJECT

public:
    // The reply, or nullptr when the connection failed before it came.
    using Reply = std::function<void(const redisReply *)>;

    RedisClient(const QString &host, int port, int database, QObject *parent = nullptr);
    ~RedisClient() override;

    void start();
    bool isConnected() const { return m_connected; }

    void command(const QList<QByteArray> &arguments, Reply reply = {});
    // Pub/sub: further messages arrive through messageReceived().
    void subscribe(const QByteArray &channel);
    void unsubscribe(const QByteArray &channel);

signals:
    void connectedChanged(bool connected);
    void subscribed(const QByteArray &channel);
    void messageReceived(const QByteArray &channel, const QByteArray &payload);

private:
    static void onConnect(const redisAsyncContext *context, int status);
    static void onDisconnect(const redisAsyncContext *context, int status);
    static void onReply(redisAsyncContext *context, void *reply, void *data);
    static void onPubSub(redisAsyncContext *context, void *reply, void *data);
    static void addRead(void *data);
    static void delRead(void *data);
    static void addWrite(void *data);
    static void delWrite(void *data);
    static void cleanup(void *data);

    void connectNow();
    void lost(const char *why);
    void send(const QList<QByteArray> &arguments,
              void (*callback)(redisAsyncContext *, void *, void *), void *data);

    QString m_host;
    int m_port;
    int m_database;
    redisAsyncContext *m_context = nullptr;
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    bool m_connected = false;
    int m_backoffMs = 0;
    QTimer m_retry;
};
