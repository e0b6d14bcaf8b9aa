#pragma once

#include "redisclient.h"

#include <functional>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

// Where the rooms of a cluster of room server nodes live: each room's state
// and summary in Redis, its broadcasts on one pub/sub channel per room, and
// a lease naming the node that does the room's timed work.
class RedisRoomStore : public QObject
{
    Q_OBJECT

public:
    struct Snapshot
    {
        bool reached = false; // false when Redis could not be asked
        qint64 version = 0; // 0: the room does not exist
        QByteArray state;
    };
    using Loaded = std::function<void(const Snapshot &)>;
    using Committed = std::function<void(bool committed, const Snapshot &current)>;

    // `url` is redis://HOST:PORT[/DB]; nullptr when it is not one.
    static RedisRoomStore *create(const QUrl &url, int leaseMs, QObject *parent = nullptr);

    QString nodeId() const { return m_nodeId; }
    int leaseMs() const { return m_leaseMs; }
    bool isAvailable() const { return m_commands.isConnected() && m_events.isConnected(); }

    // Starts receiving the room's broadcasts, then reads its state.
    void follow(const QString &roomId, Loaded loaded);
    void unfollow(const QString &roomId);
    // Replaces the state if it is still at `version` and publishes the
    // envelope in the same step; an empty state deletes the room.
    void commit(const QString &roomId, qint64 version, const QByteArray &state,
                const QByteArray &summary, const QByteArray &envelope, Committed done);
    // A broadcast that changes nothing stored (progress).
    void publish(const QString &roomId, const QByteArray &envelope);
    // Takes or renews the room's lease and keeps the room alive meanwhile.
    void holdLease(const QString &roomId, std::function<void(bool held)> done);
    void releaseLease(const QString &roomId, std::function<void()> done = {});
    // This node stops announcing itself: the other nodes let its members go.
    void retire(std::function<void()> done);
    // Which of `nodes` still announce themselves.
    void liveNodes(const QStringList &nodes, std::function<void(const QSet<QString> &)> done);
    void listRooms(std::function<void(const QList<QJsonObject> &)> done);

signals:
    void availableChanged(bool available);
    // Broadcasts of a followed room in the order Redis delivers them.
    void envelopeReceived(const QString &roomId, qint64 version, const QByteArray &envelope);

private:
    RedisRoomStore(const QString &host, int port, int database, int leaseMs, QObject *parent);

    QByteArray key(const char *kind, const QString &id) const;
    QByteArray channel(const QString &roomId) const;
    void load(const QString &roomId, Loaded loaded);
    void onSubscribed(const QByteArray &channel);
    void onMessage(const QByteArray &channel, const QByteArray &payload);
    void onConnection();
    void announce();

    RedisClient m_commands;
    RedisClient m_events;
    QString m_nodeId;
    int m_leaseMs;
    QByteArray m_channelPrefix;
    QHash<QByteArray, QString> m_followed; // channel -> room id
    QHash<QString, QList<Loaded>> m_waiting; // rooms whose subscription is on its way
    QTimer m_announce;
    bool m_available = false;
};
