/*
 * Accepts WebSocket connections, takes each member's identity and room from the connection's
 * query, checks them against the server's caps, and hands the member to its room, creating the
 * room on first use. m_members maps every accepted connection to its room. It is what the
 * connection cap counts and what decides whether frames and closes reach a room. Text frames pass
 * a per-connection rate limit before the room parses them, while binary frames never reach a room.
 * A room closes once it reports idle, and the count kept for its creator's address drops with it.
 * With a Redis address, a store forwards room envelopes, timers renew each room's lease, and
 * shutdown hands the leases back before quitting.
 */
#include "roomserver.h"

#include "redisroomstore.h"
#include "room.h"
#include "roomfields.h"
#include "roommember.h"

#include <algorithm>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcRoomServer, "mirelo.room")

namespace {

// A flood this long in a row ends the connection instead of being refused frame by frame.
constexpr int maxRefusedInARow = 100;
// GET /rooms lists at most this many rooms, the busiest first.
constexpr int maxRoomsListed = 100;

// Fully decoded, so percent-escapes in the query do not reach the checks. A missing key gives an
// empty string.
QString queryValue(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

// The idle check runs every quarter of the timeout, clamped to 1–30 s. With the default 300000 ms
// that is 75000, clamped to 30000, so an idle member goes between 300 and 330 s. The lease timer
// fires every third of the lease, at least 50 ms. With 3000 ms it fires every 1000 ms, renewing
// each lease about three times per term. Losing the store marks every room's lease as not held,
// and regaining it recovers each room and then renews all leases at once.
RoomServer::RoomServer(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_sockets(QStringLiteral("mirelo-room"), QWebSocketServer::NonSecureMode)
    , m_gate(&m_sockets, options.gate)
{
    m_gate.setRoomList(
        [this](const std::function<void(const QByteArray &)> &answer) { listRooms(answer); });
    connect(&m_sockets, &QWebSocketServer::newConnection, this, &RoomServer::acceptPending);
    m_idleTimer.setInterval(qBound(1000, options.idleTimeoutMs / 4, 30000));
    connect(&m_idleTimer, &QTimer::timeout, this, &RoomServer::dropIdle);
    m_idleTimer.start();
    if (!options.redis.isEmpty()) {
        m_store = RedisRoomStore::create(options.redis, options.leaseMs, this);
        connect(m_store, &RedisRoomStore::envelopeReceived, this,
                [this](const QString &roomId, qint64 version, const QByteArray &envelope) {
                    if (Room *room = m_rooms.value(roomId))
                        room->receive(version, envelope);
                });
        connect(m_store, &RedisRoomStore::availableChanged, this, [this](bool available) {
            const QList<Room *> rooms = m_rooms.values();
            for (Room *room : rooms) {
                if (available)
                    room->recover();
                else
                    room->setLeaseHeld(false);
            }
            if (available)
                holdLeases();
        });
        m_leaseTimer.setInterval(qMax(50, options.leaseMs / 3));
        connect(&m_leaseTimer, &QTimer::timeout, this, &RoomServer::holdLeases);
        m_leaseTimer.start();
        qCInfo(lcRoomServer) << "node" << m_store->nodeId() << "of the rooms in"
                             << options.redis.toString();
    }
}

bool RoomServer::isRedisUrl(const QUrl &url)
{
    const QString path = url.path().mid(1);
    bool ok = path.isEmpty();
    if (!ok)
        ok = path.toInt(&ok) >= 0 && ok;
    return url.isValid() && url.scheme() == QLatin1String("redis") && !url.host().isEmpty() && ok;
}

// Without a store, or with one that is not available, the program quits at once. Otherwise lease
// renewal stops, every room gives up its lease, and the application quits when the store's retire
// finishes or after 2 s, whichever comes first.
void RoomServer::shutdown()
{
    if (!m_store || !m_store->isAvailable()) {
        QCoreApplication::quit();
        return;
    }
    m_leaseTimer.stop();
    // Replies come in the order the commands went out: the last one ends it.
    for (auto it = m_rooms.cbegin(); it != m_rooms.cend(); ++it) {
        it.value()->setLeaseHeld(false);
        m_store->releaseLease(it.key());
    }
    m_store->retire([] { QCoreApplication::quit(); });
    QTimer::singleShot(2000, this, [] { QCoreApplication::quit(); });
}

// Each socket's signals are cut before its member is deleted, so no handler reaches back into a
// server that is being destroyed.
RoomServer::~RoomServer()
{
    const auto members = m_members.keys();
    for (RoomMember *member : members) {
        member->socket()->disconnect();
        delete member;
    }
}

// Clients are not asked for certificates. Only the server presents its chain.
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
    // Drains every pending connection in one call and skips a null socket.
    while (m_sockets.hasPendingConnections()) {
        if (QWebSocket *socket = m_sockets.nextPendingConnection())
            admit(socket);
    }
}

// Size caps are set before anything is read. The avatar is cleared unless it is an image URL. The
// key joins the node id and a per-process counter: the third connection on node n1 gets "n1.3",
// and without a store it gets ".3". Problems are checked before a room is created, so a refused
// connection never opens one. The member enters m_members before its room decides, so a member
// still joining counts against the connection cap.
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

    member->key
        = QStringLiteral("%1.%2").arg(m_store ? m_store->nodeId() : QString()).arg(++m_memberCount);

    Room *room = m_rooms.value(member->roomId);
    const QString problem = problemJoining(member, room);
    if (!problem.isEmpty()) {
        refuseJoining(member, problem);
        return;
    }

    if (!room) {
        room = new Room(member->roomId, member->addressKey, m_options.progressIntervalMs, m_store,
                        this);
        m_rooms.insert(member->roomId, room);
        ++m_roomsByAddress[member->addressKey];
        connect(room, &Room::idle, this, [this, room] { closeIfIdle(room); });
        connect(room, &Room::displaced, this, &RoomServer::onDisplaced);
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

    const QString token = queryValue(QUrlQuery(socket->requestUrl()), "rejoin_token");
    QPointer<RoomMember> guard(member);
    // On refusal, the member leaves m_members and its socket's signals to it are cut, so onClosed
    // never runs for it. The room is then closed if it was opened only for this member.
    room->admit(member, token, m_options.maxMembersPerRoom, [this, guard](const QString &why) {
        if (!guard)
            return;
        Room *joining = m_members.take(guard.data());
        guard->socket()->disconnect(guard.data());
        refuseJoining(guard.data(), why);
        if (joining)
            closeIfIdle(joining);
    });
}

// The member is deleted when the peer answers the close, or dropped and deleted after 2 s.
void RoomServer::refuseJoining(RoomMember *member, const QString &problem)
{
    qCInfo(lcRoomServer) << "refused connection from" << member->addressKey << problem;
    member->send(Room::errorAnswer(-1, problem));
    member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
    connect(member->socket(), &QWebSocket::disconnected, member, &QObject::deleteLater);
    // A peer that does not answer the close is not waited for.
    QTimer::singleShot(2000, member, [member] {
        member->drop("refused");
        member->deleteLater();
    });
}

// Cutting the socket's signals to the member before the drop keeps onClosed from running, so the
// room never unseats the seat the new connection now holds.
void RoomServer::onDisplaced(RoomMember *member)
{
    // The old connection (often one the network lost) leaves without a trace.
    qCInfo(lcRoomServer) << "member" << member->userid << "rejoined room" << member->roomId;
    m_members.remove(member);
    member->socket()->disconnect(member);
    member->drop("replaced");
    member->deleteLater();
}

// The format checks come first, then store availability. The per-address and total-room caps apply
// only when the join would open a new room. Joining an existing room only has to pass the
// connection cap.
QString RoomServer::problemJoining(const RoomMember *member, Room *room) const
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

    if (m_store && !m_store->isAvailable())
        return QStringLiteral("房间服务暂时不可用，请稍后再试");
    // What one address may take is checked first, so it cannot use up the rest.
    if (!room && m_roomsByAddress.value(member->addressKey) >= m_options.maxRoomsPerAddress)
        return QStringLiteral("创建的房间过多，请稍后再试");
    if (m_members.size() >= m_options.maxConnections)
        return QStringLiteral("服务器繁忙，请稍后再试");
    if (!room && m_rooms.size() >= m_options.maxRooms)
        return QStringLiteral("房间数量已达上限");
    return QString();
}

void RoomServer::onText(RoomMember *member, const QString &text)
{
    // Touched before the rate check, so even refused frames keep a connection from being dropped
    // as idle. After 100 refusals in a row the connection is closed rather than answered. A member
    // with no entry in m_members gets no room handling.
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

// Binary frames are never handled. They only count toward the rate and the flood close.
void RoomServer::onBinary(RoomMember *member)
{
    member->touch();
    if (!member->admitMessage() && member->refusedInARow() >= maxRefusedInARow)
        member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
}

void RoomServer::onClosed(RoomMember *member)
{
    // A member with no entry in m_members has no room to leave, and is still deleted later.
    Room *room = m_members.take(member);
    member->deleteLater();
    if (!room)
        return;
    room->leave(member);
    closeIfIdle(room);
}

void RoomServer::closeIfIdle(Room *room)
{
    // Acts only if the registered room for this id is this very room, so a repeated call cannot
    // remove another room or decrement the creator's count twice. The address entry is removed
    // when its count reaches zero.
    if (!room->isIdle() || m_rooms.value(room->id()) != room)
        return;
    m_rooms.remove(room->id());
    if (--m_roomsByAddress[room->creatorKey()] <= 0)
        m_roomsByAddress.remove(room->creatorKey());
    if (m_store) {
        m_store->releaseLease(room->id());
        m_store->unfollow(room->id());
    }
    qCInfo(lcRoomServer) << "room" << room->id() << "closed";
    room->disconnect(this);
    room->deleteLater();
}

// Each reply sets whether the room holds its lease. A room that holds it also sweeps seats left on
// lost nodes. The QPointer skips a room closed before the reply arrives.
void RoomServer::holdLeases()
{
    if (!m_store->isAvailable())
        return;
    for (auto it = m_rooms.cbegin(); it != m_rooms.cend(); ++it) {
        QPointer<Room> room = it.value();
        m_store->holdLease(it.key(), [room](bool held) {
            if (!room)
                return;
            room->setLeaseHeld(held);
            if (held)
                room->sweepLostNodes();
        });
    }
}

// Iterates over a copy of the members, since dropping connections may change m_members.
void RoomServer::dropIdle()
{
    const auto members = m_members.keys();
    for (RoomMember *member : members) {
        if (member->idleMs() > m_options.idleTimeoutMs)
            member->drop("idle");
    }
}

// Sorts by member count, highest first, with ties ordered by room id. It keeps at most 100 rooms
// and answers with compact JSON. With a store the rooms come from the store, otherwise from this
// process's own rooms.
void RoomServer::listRooms(const std::function<void(const QByteArray &)> &answer) const
{
    auto reply = [answer](QList<QJsonObject> rooms) {
        std::sort(rooms.begin(), rooms.end(), [](const QJsonObject &a, const QJsonObject &b) {
            const int countA = a.value(QLatin1String("member_count")).toInt();
            const int countB = b.value(QLatin1String("member_count")).toInt();
            if (countA != countB)
                return countA > countB;
            return a.value(QLatin1String("room_id")).toString()
                < b.value(QLatin1String("room_id")).toString();
        });
        QJsonArray list;
        for (const QJsonObject &room : std::as_const(rooms)) {
            if (list.size() >= maxRoomsListed)
                break;
            list.append(room);
        }
        answer(QJsonDocument(list).toJson(QJsonDocument::Compact));
    };
    if (m_store) {
        m_store->listRooms(reply);
        return;
    }
    QList<QJsonObject> rooms;
    for (const Room *room : m_rooms)
        rooms.append(room->summary());
    reply(rooms);
}
