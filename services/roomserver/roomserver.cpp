#include "roomserver.h"

#include "room.h"
#include "roomfields.h"
#include "roommember.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcRoomServer, "mirelo.room")

namespace {

// A flood this long in a row ends the connection instead of being refused frame by frame.
constexpr int maxRefusedInARow = 100;
constexpr int maxRoomsListed = 100;

QString queryValue(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

RoomServer::RoomServer(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_sockets(QStringLiteral("mirelo-room"), QWebSocketServer::NonSecureMode)
    , m_gate(&m_sockets, options.gate)
{
    m_gate.setRoomList([this] { return roomsJson(); });
    connect(&m_sockets, &QWebSocketServer::newConnection, this, &RoomServer::acceptPending);
    m_idleTimer.setInterval(qBound(1000, options.idleTimeoutMs / 4, 30000));
    connect(&m_idleTimer, &QTimer::timeout, this, &RoomServer::dropIdle);
    m_idleTimer.start();
}

RoomServer::~RoomServer()
{
    const auto members = m_members.keys();
    for (RoomMember *member : members) {
        member->socket()->disconnect();
        delete member;
    }
}

void RoomServer::useTls(const QList<QSslCertificate> &chain, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_gate.useTls(configuration);
}

quint16 RoomServer::listen(const QHostAddress &address, quint16 port)
{
    return m_gate.listen(address, port) ? m_gate.serverPort() : 0;
}

void RoomServer::acceptPending()
{
    while (m_sockets.hasPendingConnections()) {
        if (QWebSocket *socket = m_sockets.nextPendingConnection())
            admit(socket);
    }
}

void RoomServer::admit(QWebSocket *socket)
{
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    auto *member = new RoomMember(socket, this);

    const QUrlQuery query(socket->requestUrl());
    member->userid = queryValue(query, "userid").trimmed();
    member->roomId = queryValue(query, "roomid").trimmed();
    member->nickname = queryValue(query, "nickname").trimmed();
    member->avatar = queryValue(query, "avatar").trimmed();
    member->addressKey = HttpGate::addressKey(socket->peerAddress());
    if (!RoomFields::isImageUrl(member->avatar))
        member->avatar.clear();

    Room *room = m_rooms.value(member->roomId);
    RoomMember *replaced = nullptr;
    const QString problem = problemJoining(member, room, &replaced);
    if (!problem.isEmpty()) {
        qCInfo(lcRoomServer) << "refused connection from" << member->addressKey << problem;
        member->send(Room::errorAnswer(-1, problem));
        member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
        connect(socket, &QWebSocket::disconnected, member, &QObject::deleteLater);
        // A peer that does not answer the close is not waited for.
        QTimer::singleShot(2000, member, [member] {
            member->drop("refused");
            member->deleteLater();
        });
        return;
    }

    if (!room) {
        room = new Room(member->roomId, member->addressKey, m_options.progressIntervalMs, this);
        m_rooms.insert(member->roomId, room);
        ++m_roomsByAddress[member->addressKey];
        qCInfo(lcRoomServer) << "room" << member->roomId << "opened";
    }
    m_members.insert(member, room);

    connect(socket, &QWebSocket::textMessageReceived, member,
            [this, member](const QString &text) { onText(member, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, member,
            [this, member](const QByteArray &) { onBinary(member); });
    // Queued: a member dropped while a message goes out to its room leaves
    // after the sending is done, not in the middle of it.
    connect(
        socket, &QWebSocket::disconnected, member, [this, member] { onClosed(member); },
        Qt::QueuedConnection);

    if (replaced) {
        // The old connection (often one the network lost) leaves without a trace.
        qCInfo(lcRoomServer) << "member" << member->userid << "rejoined room" << member->roomId;
        m_members.remove(replaced);
        replaced->socket()->disconnect(replaced);
        room->replace(replaced, member);
        replaced->drop("replaced");
        replaced->deleteLater();
        return;
    }
    room->join(member);
}

QString RoomServer::problemJoining(const RoomMember *member, Room *room,
                                   RoomMember **replaced) const
{
    const QUrl url = member->socket()->requestUrl();
    if (url.path() != QLatin1String("/ws"))
        return QStringLiteral("地址无效");
    if (!RoomFields::isCleanText(member->roomId, RoomFields::maxRoomIdLength, false))
        return QStringLiteral("房间号无效");
    if (!RoomFields::isCleanText(member->userid, RoomFields::maxUserIdLength, false))
        return QStringLiteral("用户标识无效");
    if (!RoomFields::isCleanText(member->nickname, RoomFields::maxNameLength, true))
        return QStringLiteral("昵称无效");

    if (RoomMember *holder = room ? room->holder(member->userid) : nullptr) {
        // Without a credential in the protocol, the first connection keeps the
        // user id; only it knows the token it was given.
        const QString token = queryValue(QUrlQuery(url), "rejoin_token");
        if (token.isEmpty() || token != holder->rejoinToken)
            return QStringLiteral("该用户已在房间中");
        *replaced = holder;
        return QString();
    }
    // What one address may take is checked first, so it cannot use up the rest.
    if (!room && m_roomsByAddress.value(member->addressKey) >= m_options.maxRoomsPerAddress)
        return QStringLiteral("创建的房间过多，请稍后再试");
    if (m_members.size() >= m_options.maxConnections)
        return QStringLiteral("服务器繁忙，请稍后再试");
    if (!room && m_rooms.size() >= m_options.maxRooms)
        return QStringLiteral("房间数量已达上限");
    if (room && room->memberCount() >= m_options.maxMembersPerRoom)
        return QStringLiteral("房间人数已满");
    return QString();
}

void RoomServer::onText(RoomMember *member, const QString &text)
{
    member->touch();
    if (!member->admitMessage()) {
        if (member->refusedInARow() >= maxRefusedInARow) {
            qCInfo(lcRoomServer) << "closing flooding member" << member->userid;
            member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
        } else if (member->mayReportError()) {
            member->send(Room::errorAnswer(-1, QStringLiteral("操作过于频繁，请稍后再试")));
        }
        return;
    }
    if (Room *room = m_members.value(member))
        room->handleFrame(member, text);
}

void RoomServer::onBinary(RoomMember *member)
{
    member->touch();
    if (!member->admitMessage() && member->refusedInARow() >= maxRefusedInARow)
        member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
}

void RoomServer::onClosed(RoomMember *member)
{
    Room *room = m_members.take(member);
    member->deleteLater();
    if (!room)
        return;
    room->leave(member);
    if (room->isEmpty() && m_rooms.value(room->id()) == room) {
        m_rooms.remove(room->id());
        if (--m_roomsByAddress[room->creatorKey()] <= 0)
            m_roomsByAddress.remove(room->creatorKey());
        qCInfo(lcRoomServer) << "room" << room->id() << "closed";
        room->deleteLater();
    }
}

void RoomServer::dropIdle()
{
    const auto members = m_members.keys();
    for (RoomMember *member : members) {
        if (member->idleMs() > m_options.idleTimeoutMs)
            member->drop("idle");
    }
}

QByteArray RoomServer::roomsJson() const
{
    QList<Room *> rooms = m_rooms.values();
    std::sort(rooms.begin(), rooms.end(), [](const Room *a, const Room *b) {
        if (a->memberCount() != b->memberCount())
            return a->memberCount() > b->memberCount();
        return a->id() < b->id();
    });
    QJsonArray list;
    for (const Room *room : rooms) {
        if (list.size() >= maxRoomsListed)
            break;
        list.append(room->summary());
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}
