// Frames that members of one room send to the room server, one per line. The
// first byte of a line says who sends it: 'a' (or any other byte) the first
// member, 'b' the second; 'L', 'J' and 'R' make the second member leave, join
// again, or come back on a new connection. The third member is honest and
// silent until the end; the room must still serve it then: its chat reaches
// it, its queue request is answered with a queue that makes sense, and a
// newcomer gets a bounded history.
//
// One room serves the whole run: after each input it takes back the state it
// had when its three members had just joined, the way a room adopts the state
// another node broadcasts, so that every input starts from the same room
// without paying for three joins.
#include "fuzzsupport.h"
#include "room.h"
#include "roommember.h"
#include "together/roomactions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {

// A member whose connection is this process: what the room sends it is kept
// while it listens, instead of going out on a socket.
class LocalMember : public RoomMember
{
public:
    explicit LocalMember(const QString &id)
        : RoomMember(new QWebSocket)
    {
        userid = id;
        nickname = id;
        roomId = QStringLiteral("fuzz");
        addressKey = QStringLiteral("127.0.0.1");
        static int connections = 0;
        key = QString::number(++connections);
    }

    void sendText(const QString &text) override
    {
        if (text.contains(QLatin1String("rejoin_token")))
            token = QJsonDocument::fromJson(text.toUtf8())
                        .object()
                        .value(QLatin1String("rejoin_token"))
                        .toString();
        if (listening)
            received.append(QJsonDocument::fromJson(text.toUtf8()).object());
    }

    void joinTo(Room &room, const QString &rejoinToken = {})
    {
        joinedAt = 0;
        room.admit(this, rejoinToken, 100, [](const QString &) {});
    }

    bool listening = false;
    QString token;
    QList<QJsonObject> received;
};

QString frame(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

const QJsonObject *answer(const LocalMember &member, int action)
{
    for (const QJsonObject &message : member.received) {
        if (message.value(QLatin1String("action")).toInt() == action)
            return &message;
    }
    return nullptr;
}

// The connections live for the whole run: making sockets is slow, and the
// room keeps nothing of a member once it has left.
struct Connections
{
    LocalMember first { QStringLiteral("alice") };
    LocalMember second[2] { LocalMember(QStringLiteral("bob")),
                            LocalMember(QStringLiteral("bob")) };
    LocalMember honest { QStringLiteral("carol") };
    LocalMember newcomer { QStringLiteral("dave") };

    QList<LocalMember *> seated() { return { &first, &second[0], &honest }; }
};

QString tokenOf(const LocalMember &member)
{
    return QStringLiteral("token-") + member.userid;
}

// The room's state, as rooms share it between nodes, right after the first,
// the second and the honest member joined it.
QByteArray joinedState(Connections &members)
{
    QJsonArray seats;
    QJsonArray activity;
    for (const LocalMember *member : members.seated()) {
        seats.append(QJsonArray { member->key, QString(), member->userid, member->nickname,
                                  member->avatar, tokenOf(*member) });
        activity.append(QJsonObject { { QStringLiteral("msg_type"), QStringLiteral("action") },
                                      { QStringLiteral("userid"), member->userid },
                                      { QStringLiteral("nickname"), member->nickname },
                                      { QStringLiteral("avatar_url"), member->avatar },
                                      { QStringLiteral("message"), QStringLiteral("加入了房间") },
                                      { QStringLiteral("time"), 1765000000 } });
    }
    const QJsonObject state { { QStringLiteral("creator"), QStringLiteral("127.0.0.1") },
                              { QStringLiteral("seats"), seats },
                              { QStringLiteral("playlist"), QJsonArray() },
                              { QStringLiteral("current"), -1 },
                              { QStringLiteral("playing"), false },
                              { QStringLiteral("base"), 0 },
                              { QStringLiteral("started"), 0 },
                              { QStringLiteral("activity"), activity } };
    return QJsonDocument(QJsonObject { { QStringLiteral("s"), state } })
        .toJson(QJsonDocument::Compact);
}

// Newer than any version the room reached: each input runs fewer operations
// than one step.
qint64 nextVersion()
{
    static qint64 version = 0;
    version += qint64(1) << 20;
    return version;
}

// Puts the room back to the state right after the three joins: the state
// adopted, then whoever the input made leave or replaced by another
// connection comes back with its seat's token, and the state adopted again
// (coming back hands out a new token).
void reset(Room &room, Connections &members)
{
    static const QByteArray joined = joinedState(members);
    room.receive(nextVersion(), joined);
    bool rejoined = false;
    for (LocalMember *member : members.seated()) {
        if (room.holder(member->userid) != member) {
            member->joinTo(room, tokenOf(*member));
            rejoined = true;
        }
    }
    if (rejoined)
        room.receive(nextVersion(), joined);
    for (LocalMember *member : members.seated()) {
        FUZZ_CHECK(room.holder(member->userid) == member);
        member->token = tokenOf(*member);
    }
    // The room keeps what its last operation sent until its next one: one
    // that sends the same every time keeps the same amount between inputs.
    room.handleRequest(&members.honest, RoomProtocol::Playlist, {});
}

void checkHonestServed(Room &room, Connections &members)
{
    LocalMember &honest = members.honest;
    using namespace RoomProtocol;
    FUZZ_CHECK(room.holder(honest.userid) == &honest);
    honest.listening = true;

    const QString line = QStringLiteral("还在吗");
    honest.received.clear();
    room.handleFrame(&honest,
                     frame({ { QStringLiteral("action"), Chat },
                             { QStringLiteral("userid"), honest.userid },
                             { QStringLiteral("params"),
                               QJsonObject { { QStringLiteral("message"), line } } } }));
    const QJsonObject *echo = answer(honest, ChatEcho);
    FUZZ_CHECK(echo);
    const QJsonObject chat = echo->value(QLatin1String("data")).toObject();
    FUZZ_CHECK(chat.value(QLatin1String("message")).toString() == line);
    FUZZ_CHECK(chat.value(QLatin1String("userid")).toString() == honest.userid);

    honest.received.clear();
    room.handleFrame(&honest, frame({ { QStringLiteral("action"), Playlist } }));
    const QJsonObject *queue = answer(honest, Playlist);
    FUZZ_CHECK(queue);
    const QJsonArray songs = queue->value(QLatin1String("playlist")).toArray();
    FUZZ_CHECK(songs.size() <= Room::maxSongs);
    const QJsonValue current = queue->value(QLatin1String("song_info"));
    if (!current.isUndefined()) {
        const QString hash = current.toObject().value(QLatin1String("songhash")).toString();
        bool listed = false;
        for (const QJsonValue &song : songs)
            listed = listed || song.toObject().value(QLatin1String("songhash")).toString() == hash;
        FUZZ_CHECK(listed);
        const double played = current.toObject().value(QLatin1String("played_percent")).toDouble();
        FUZZ_CHECK(played >= 0.0 && played <= 1.0);
    }

    LocalMember &newcomer = members.newcomer;
    newcomer.received.clear();
    newcomer.listening = true;
    newcomer.joinTo(room);
    const QJsonObject *history = answer(newcomer, Activity);
    FUZZ_CHECK(!history
               || history->value(QLatin1String("actions")).toArray().size() <= Room::maxActivity);
    const QJsonObject *list = answer(newcomer, Members);
    FUZZ_CHECK(list);
    FUZZ_CHECK(list->value(QLatin1String("client_list")).toArray().size() == room.memberCount());
    room.leave(&newcomer);
    // Nothing kept for the next input: it would look like a leak.
    for (LocalMember *member : { &honest, &newcomer }) {
        member->received.clear();
        member->listening = false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start("fuzz_roomserver");
    return 0;
}

namespace {

void play(Room &room, Connections &members, const uint8_t *data, size_t size)
{
    LocalMember *second = &members.second[0];
    bool secondIn = true;

    const QList<QByteArray> lines = FuzzSupport::bytes(data, size).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line.mid(1));
        switch (line.at(0)) {
        case 'b':
            if (secondIn)
                room.handleFrame(second, text);
            break;
        case 'L':
            if (secondIn)
                room.leave(second);
            secondIn = false;
            break;
        case 'J':
            if (!secondIn)
                second->joinTo(room);
            secondIn = true;
            break;
        case 'R':
            if (secondIn) {
                LocalMember *next
                    = second == &members.second[0] ? &members.second[1] : &members.second[0];
                next->joinTo(room, second->token);
                second = next;
            }
            break;
        default:
            room.handleFrame(&members.first, text);
            break;
        }
    }
    checkHonestServed(room, members);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Connections *members = new Connections;
    static Room *room = [] {
        auto *created = new Room(QStringLiteral("fuzz"), QStringLiteral("127.0.0.1"), 5000);
        for (LocalMember *member : members->seated())
            member->joinTo(*created);
        reset(*created, *members);
        return created;
    }();
    play(*room, *members, data, size);
    // At once rather than before the next input: what the input added to the
    // room goes within the input, or it would look like a leak.
    reset(*room, *members);
    FuzzSupport::settle();
    return 0;
}
