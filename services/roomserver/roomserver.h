#pragma once

#include "httpgate.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>
#include <QWebSocketServer>

Q_DECLARE_LOGGING_CATEGORY(lcRoomServer)

class QSslCertificate;
class QSslKey;
class QWebSocket;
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
    };

    explicit RoomServer(const Options &options, QObject *parent = nullptr);
    ~RoomServer() override;

    // `chain` is the server's certificate followed by its intermediates.
    void useTls(const QList<QSslCertificate> &chain, const QSslKey &key);
    // The port listened on, or 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port);

    static constexpr qint64 maxMessageBytes = 16 * 1024;

private:
    void acceptPending();
    void admit(QWebSocket *socket);
    void onText(RoomMember *member, const QString &text);
    void onBinary(RoomMember *member);
    void onClosed(RoomMember *member);
    QString problemJoining(const RoomMember *member, Room *room, RoomMember **replaced) const;
    void dropIdle();
    QByteArray roomsJson() const;

    Options m_options;
    QWebSocketServer m_sockets;
    HttpGate m_gate;
    QHash<QString, Room *> m_rooms;
    QHash<QString, int> m_roomsByAddress;
    QHash<RoomMember *, Room *> m_members;
    QTimer m_idleTimer;
};
