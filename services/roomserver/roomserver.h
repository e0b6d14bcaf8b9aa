#pragma once

#include "httpgate.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocketServer>

Q_DECLARE_LOGGING_CATEGORY(lcRoomServer)

class QSslCertificate;
class QSslKey;
class QWebSocket;
class RedisRoomStore;
class Room;
class RoomMember;

// Accepts members on "/ws" (room chosen by the connection's query), answers
// GET "/rooms", and guards every connection's size, rate and identity, and
// what one address may take of the server.
class RoomServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int progressIntervalMs = 5000;
        int idleTimeoutMs = 300000;
        int maxConnections = 2000;
        int maxRooms = 500;
        int maxMembersPerRoom = 100;
        int maxRoomsPerAddress = 5;
        HttpGate::Limits gate;
        // With a Redis address, this process is one node of a cluster.
        QUrl redis;
        int leaseMs = 3000;
    };

    explicit RoomServer(const Options &options, QObject *parent = nullptr);
    ~RoomServer() override;

    // `chain` is the server's certificate followed by its intermediates.
    void useTls(const QList<QSslCertificate> &chain, const QSslKey &key);
    // Hands the rooms' timed work over to other nodes, then quits the application.
    void shutdown();
    // The port listened on, or 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port);

    static constexpr qint64 maxMessageBytes = 16 * 1024;
    // Whether `url` names a Redis server this program can use.
    static bool isRedisUrl(const QUrl &url);

private:
    void acceptPending();
    void admit(QWebSocket *socket);
    void onText(RoomMember *member, const QString &text);
    void onBinary(RoomMember *member);
    void onClosed(RoomMember *member);
    QString problemJoining(const RoomMember *member, Room *room) const;
    void refuseJoining(RoomMember *member, const QString &problem);
    void onDisplaced(RoomMember *member);
    void closeIfIdle(Room *room);
    void dropIdle();
    void holdLeases();
    void listRooms(const std::function<void(const QByteArray &)> &answer) const;

    Options m_options;
    QWebSocketServer m_sockets;
    HttpGate m_gate;
    QHash<QString, Room *> m_rooms;
    QHash<QString, int> m_roomsByAddress;
    QHash<RoomMember *, Room *> m_members;
    QTimer m_idleTimer;
    RedisRoomStore *m_store = nullptr;
    QTimer m_leaseTimer;
    quint64 m_memberCount = 0;
};
