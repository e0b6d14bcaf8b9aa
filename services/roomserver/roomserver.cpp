#include "roomserver.h"

#include "room.h"
#include "roomfields.h"
#include "roommember.h"

#include <algorithm>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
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
{
    m_http.route(QStringLiteral("/rooms"), QHttpServerRequest::Method::Get, [this] {
        return QHttpServerResponse(QByteArrayLiteral("application/json"), roomsJson());
    });
    // The HTTP server hands a WebSocket upgrade over only when a route takes
    // its path; the route itself must not answer it.
    m_http.route(QStringLiteral("/ws"),
                 [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     if (request.value(QByteArrayLiteral("upgrade"))
                             .compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive)
                         != 0)
                         responder.write(QHttpServerResponder::StatusCode::BadRequest);
                 });
    connect(&m_http, &QAbstractHttpServer::newWebSocketConnection, this,
            &RoomServer::acceptPending);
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

void RoomServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_http.sslSetup(certificate, key);
}

quint16 RoomServer::listen(const QHostAddress &address, quint16 port)
{
    return m_http.listen(address, port);
}

void RoomServer::acceptPending()
{
    while (m_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http.nextPendingWebSocketConnection();
        if (socket)
            admit(socket.release());
    }
}

void RoomServer::admit(QWebSocket *socket)
{
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    auto *member = new RoomMember(socket, this);

    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    member->userid = queryValue(query, "userid").trimmed();
    member->roomId = queryValue(query, "roomid").trimmed();
    member->nickname = queryValue(query, "nickname").trimmed();
    member->avatar = queryValue(query, "avatar").trimmed();

    QString problem;
    if (url.path() != QLatin1String("/ws"))
        problem = QStringLiteral("地址无效");
    else if (!RoomFields::isCleanText(member->roomId, RoomFields::maxRoomIdLength, false))
        problem = QStringLiteral("房间号无效");
    else if (!RoomFields::isCleanText(member->userid, RoomFields::maxUserIdLength, false))
        problem = QStringLiteral("用户标识无效");
    else if (!RoomFields::isCleanText(member->nickname, RoomFields::maxNameLength, true))
        problem = QStringLiteral("昵称无效");
    else if (!RoomFields::isImageUrl(member->avatar))
        member->avatar.clear();

    Room *room = m_rooms.value(member->roomId);
    if (problem.isEmpty() && m_members.size() >= m_options.maxConnections)
        problem = QStringLiteral("服务器繁忙，请稍后再试");
    else if (problem.isEmpty() && !room && m_rooms.size() >= m_options.maxRooms)
        problem = QStringLiteral("房间数量已达上限");
    else if (problem.isEmpty() && room && room->memberCount() >= m_options.maxMembersPerRoom)
        problem = QStringLiteral("房间人数已满");

    if (!problem.isEmpty()) {
        qCInfo(lcRoomServer) << "refused connection from" << socket->peerAddress().toString()
                             << problem;
        member->send(Room::errorAnswer(-1, problem));
        member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
        connect(socket, &QWebSocket::disconnected, member, &QObject::deleteLater);
        QTimer::singleShot(5000, member, &QObject::deleteLater);
        return;
    }

    if (!room) {
        room = new Room(member->roomId, m_options.progressIntervalMs, this);
        m_rooms.insert(member->roomId, room);
        qCInfo(lcRoomServer) << "room" << member->roomId << "opened";
    }
    m_members.insert(member, room);

    connect(socket, &QWebSocket::textMessageReceived, member,
            [this, member](const QString &text) { onText(member, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, member,
            [this, member](const QByteArray &) { onBinary(member); });
    connect(socket, &QWebSocket::disconnected, member, [this, member] { onClosed(member); });

    room->join(member);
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
    Room *room = m_members.value(member);
    if (!room)
        return;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        refuse(member, -1, QStringLiteral("消息格式错误"));
        return;
    }
    const QJsonObject message = document.object();
    if (message.value(QLatin1String("type")).toString() == QLatin1String("heartbeat")) {
        member->send({ { QStringLiteral("type"), QStringLiteral("heartbeat") },
                       { QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch() } });
        return;
    }

    const QJsonValue actionValue = message.value(QLatin1String("action"));
    const double actionNumber = actionValue.toDouble(-1);
    const int action = actionValue.isDouble() && actionNumber >= 0 && actionNumber < 100000
            && actionNumber == static_cast<double>(static_cast<int>(actionNumber))
        ? static_cast<int>(actionNumber)
        : -1;
    if (action < 0) {
        refuse(member, -1, QStringLiteral("未知的操作"));
        return;
    }
    const QJsonValue claimed = message.value(QLatin1String("userid"));
    if (!claimed.isUndefined() && claimed.toString() != member->userid) {
        qCInfo(lcRoomServer) << "member" << member->userid << "claimed another user id";
        refuse(member, action, QStringLiteral("用户身份不匹配"));
        return;
    }
    const QJsonValue params = message.value(QLatin1String("params"));
    if (!params.isUndefined() && !params.isObject()) {
        refuse(member, action, QStringLiteral("参数格式错误"));
        return;
    }
    room->handleRequest(member, action, params.toObject());
}

void RoomServer::onBinary(RoomMember *member)
{
    member->touch();
    if (!member->admitMessage() && member->refusedInARow() >= maxRefusedInARow)
        member->closeWith(QWebSocketProtocol::CloseCodePolicyViolated, QString());
}

void RoomServer::refuse(RoomMember *member, int action, const QString &message)
{
    if (member->mayReportError())
        member->send(Room::errorAnswer(action, message));
}

void RoomServer::onClosed(RoomMember *member)
{
    Room *room = m_members.take(member);
    member->deleteLater();
    if (!room)
        return;
    room->leave(member);
    if (room->isEmpty()) {
        m_rooms.remove(room->id());
        qCInfo(lcRoomServer) << "room" << room->id() << "closed";
        room->deleteLater();
    }
}

void RoomServer::dropIdle()
{
    const auto members = m_members.keys();
    for (RoomMember *member : members) {
        if (member->idleMs() > m_options.idleTimeoutMs)
            member->closeWith(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("idle"));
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
