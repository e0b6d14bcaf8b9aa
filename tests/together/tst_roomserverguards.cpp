// What the room server refuses and bounds for hostile clients: fields, queue
// size, the HTTP layer before the upgrade, stalled or unread connections,
// what one address may take, and who may speak for a user id.
#include "roomtestsupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Same match as in the other room test: the integer action field, with a missing field read as 0.
bool isAction(const QJsonObject &o, int action)
{
    return o.value(QLatin1String("action")).toInt() == action;
}

// Identifies refusals by status "error".
bool isError(const QJsonObject &o)
{
    return o.value(QLatin1String("status")).toString() == QLatin1String("error");
}

// Builds the raw path and query for peers that bypass RoomPeer. %1 is the user, %2 the room and
// extra becomes the avatar, which is empty by default. Values are inserted without escaping, so
// callers pass only plain text.
QString socketPath(const QString &room, const QString &user, const QString &extra = {})
{
    return QStringLiteral("/ws?userid=%1&roomid=%2&nickname=n&avatar=%3").arg(user, room, extra);
}

// A member that asks to join and then never reads anything: a plain socket
// with a small receive buffer, out of Qt's reach.
int sleepingMember(quint16 port, const QString &pathAndQuery)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The small receive buffer is set before connect, so it already applies when the connection is
    // set up.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // A fixed handshake request. Neither the server's reply nor anything after it is ever read, so
    // everything the server sends piles up on its side.
    const QByteArray request = "GET " + pathAndQuery.toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // A short write is treated like a failed connect and returns -1. On success the caller owns
    // the descriptor and must close it.
    if (::write(fd, request.constData(), static_cast<size_t>(request.size())) != request.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Counts the entries in the process's /proc fd directory, so it needs Linux procfs. The count
// includes every open descriptor, not only client sockets.
int openDescriptors(qint64 pid)
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot).size());
}

} // namespace

// init starts a server with default options, and tests that need other options call start again
// with them. cleanup also resets the descriptor limit that closesStalledRequests sets.
class TestRoomServerGuards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesBadSongs_data();
    void refusesBadSongs();
    void refusesBadJoins_data();
    void refusesBadJoins();
    void acceptsFormatCharacters_data();
    void acceptsFormatCharacters();
    void queueSizeIsCapped();
    void boundsRequestsBeforeUpgrade_data();
    void boundsRequestsBeforeUpgrade();
    void closesStalledRequests();
    void dropsMembersThatDoNotRead();
    void capsPerAddress_data();
    void capsPerAddress();
    void rejoinTokenKeepsIdentity_data();
    void rejoinTokenKeepsIdentity();

private:
    std::unique_ptr<RoomPeer> join(const QString &room, const QString &user,
                                   const QString &nickname = QStringLiteral("nick"));
    // The server's process id, used for the /proc reads and the resident memory checks.
    qint64 serverPid() const { return m_server.process()->processId(); }
    RoomServerProcess m_server;
};

void TestRoomServerGuards::init()
{
    QVERIFY(m_server.start());
}

void TestRoomServerGuards::cleanup()
{
    m_server.stop();
    m_server.setDescriptorLimit(0);
}

std::unique_ptr<RoomPeer> TestRoomServerGuards::join(const QString &room, const QString &user,
                                                     const QString &nickname)
{
    auto peer = std::make_unique<RoomPeer>();
    // Unlike the join in the other test, no avatar is passed.
    if (!peer->open(m_server.memberUrl(room, user, nickname)))
        return nullptr;
    if (peer->waitForAction(211).isEmpty())
        return nullptr;
    return peer;
}

// Each row breaks exactly one song field, and every other field keeps the value songParams gives
// it.
void TestRoomServerGuards::refusesBadSongs_data()
{
    QTest::addColumn<QJsonObject>("params");
    QJsonObject noHash = songParams("x");
    noHash.remove("songhash");
    QJsonObject numberHash = songParams("x");
    numberHash["songhash"] = 12;
    QJsonObject pathHash = songParams("../../etc");
    // 15000 leading zeros still spell 3:45 as a number, so it is the length of the text that must
    // be refused.
    QJsonObject paddedDuration = songParams("x", "T", QString(15000, QLatin1Char('0')) + "3:45");
    QJsonObject badDuration = songParams("x", "T", "abc");
    QJsonObject numericDuration = songParams("x");
    // The plain number 225 is refused here, while the text "225" is accepted in
    // storesDurationsNormalised.
    numericDuration["duration"] = 225;
    QJsonObject badCover = songParams("x");
    badCover["coverurl"] = "javascript:alert(1)";
    QJsonObject control = songParams("x", QStringLiteral("a\u0001b"));
    QJsonObject longTitle = songParams("x", QString(500, QLatin1Char('t')));
    QTest::addRow("missing hash") << noHash;
    QTest::addRow("number hash") << numberHash;
    QTest::addRow("path in hash") << pathHash;
    QTest::addRow("padded duration") << paddedDuration;
    QTest::addRow("unreadable duration") << badDuration;
    QTest::addRow("number duration") << numericDuration;
    QTest::addRow("script cover") << badCover;
    QTest::addRow("control character") << control;
    QTest::addRow("long title") << longTitle;
}

// After the refusal the queue must be empty, and no 210 playlist broadcast may have been sent at
// any point since joining.
void TestRoomServerGuards::refusesBadSongs()
{
    QFETCH(QJsonObject, params);
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(a);
    a->sendRequest(205, "1", params);
    const QJsonObject refused = a->waitFor(isError);
    QCOMPARE(refused.value("action").toInt(), 205);
    a->sendRequest(208, "1");
    QVERIFY(a->waitForAction(208).value("playlist").toArray().isEmpty());
    QCOMPARE(a->count([](const QJsonObject &o) { return isAction(o, 210); }), 0);
}

void TestRoomServerGuards::refusesBadJoins_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("user");
    QTest::addRow("no room") << QString() << "1";
    QTest::addRow("no user") << "r" << QString();
    QTest::addRow("long room") << QString(100, QLatin1Char('r')) << "1";
    QTest::addRow("control in room") << QStringLiteral("r\nx") << "1";
}

// A refused join must get exactly one error message and be closed, and no room may be created for
// it.
void TestRoomServerGuards::refusesBadJoins()
{
    QFETCH(QString, room);
    QFETCH(QString, user);
    RoomPeer peer;
    peer.open(m_server.memberUrl(room, user));
    QVERIFY(peer.waitClosed());
    QCOMPARE(peer.count(isError), 1);
    QCOMPARE(httpGet(m_server.roomsUrl()).array().size(), 0);
}

void TestRoomServerGuards::acceptsFormatCharacters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    const QString coder = QStringLiteral("👨‍💻"); // man, zero-width joiner, computer
    const QString heart = QStringLiteral("❤️"); // with a variation selector
    const QString marked = QStringLiteral("\u200Fשלום\u200E ok"); // direction marks
    QTest::addRow("nickname with joined emoji") << "nickname" << coder << true;
    QTest::addRow("chat with joined emoji") << "chat" << (coder + heart) << true;
    QTest::addRow("chat with direction marks") << "chat" << marked << true;
    QTest::addRow("title with joined emoji") << "title" << (coder + " Song") << true;
    QTest::addRow("chat with a bell") << "chat" << QStringLiteral("a\u0007b") << false;
    QTest::addRow("chat with an unpaired surrogate")
        << "chat" << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")) << false;
    QTest::addRow("nickname with a newline") << "nickname" << QStringLiteral("a\nb") << false;
}

void TestRoomServerGuards::acceptsFormatCharacters()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Nicknames arrive in the join query, so they are judged at join time. The answer is either
    // the member list or an error.
    if (field == QLatin1String("nickname")) {
        auto peer = std::make_unique<RoomPeer>();
        peer->open(m_server.memberUrl("r", "1", text)); // a refused peer is closed at once
        const QJsonObject answer
            = peer->waitFor([](const QJsonObject &o) { return isAction(o, 211) || isError(o); });
        QCOMPARE(isAction(answer, 211), accepted);
        if (accepted)
            QCOMPARE(answer.value("client_list").toArray().at(0).toObject().value("nickname"),
                     text);
        return;
    }
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(a);
    // Chat is sent as request 300 and relayed as 301. Titles go in the add request 205 and come
    // back in the playlist broadcast 210.
    const int reply = field == QLatin1String("chat") ? 301 : 210;
    const int request = field == QLatin1String("chat") ? 300 : 205;
    const QJsonObject params = field == QLatin1String("chat") ? QJsonObject { { "message", text } }
                                                              : songParams("h1", text);
    // Written by hand: a serialiser would replace an unpaired surrogate.
    QString json = QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    if (text.contains(QChar(0xD83D)))
        json.replace(QString(QChar(0xFFFD)), QStringLiteral("\\ud83d"));
    // The envelope is written by hand around the params text for the same reason, so nothing
    // re-serialises it.
    a->sendText(
        QStringLiteral("{\"action\":%1,\"userid\":\"1\",\"params\":%2}").arg(request).arg(json));
    const QJsonObject answer
        = a->waitFor([reply](const QJsonObject &o) { return isAction(o, reply) || isError(o); });
    QCOMPARE(isAction(answer, reply), accepted);
    if (accepted && reply == 301)
        QCOMPARE(answer.value("data").toObject().value("message"), text);
    if (accepted && reply == 210)
        QCOMPARE(answer.value("playlist").toArray().at(0).toObject().value("songname"), text);
}

void TestRoomServerGuards::queueSizeIsCapped()
{
    std::vector<std::unique_ptr<RoomPeer>> adders;
    for (const char *user : { "1", "2", "3", "4" }) {
        adders.push_back(join(QStringLiteral("r"), QString::fromLatin1(user)));
        QVERIFY(adders.back());
    }
    // Songs with every field at its longest, from three members at once.
    int sent = 0;
    // 30 rounds of four adds give 120 songs. Each has a title, singer and album of 200 CJK
    // characters and a cover URL of 1010 characters.
    for (int round = 0; round < 30; ++round) {
        for (size_t i = 0; i < adders.size(); ++i) {
            QJsonObject params = songParams(QStringLiteral("s%1").arg(sent),
                                            QString(200, QChar(0x6B4C)), "1:02:03");
            params["singername"] = QString(200, QChar(0x624B));
            params["albumname"] = QString(200, QChar(0x8F91));
            params["coverurl"] = QString("https://img.example/" + QString(990, QLatin1Char('c')));
            // The userid is i + 1, matching the user each peer joined as.
            adders[i]->sendRequest(205, QString::number(i + 1), params);
            ++sent;
        }
    }
    // Whichever member's add came once the queue was full is refused.
    const auto refusals = [&adders] {
        int full = 0;
        for (const auto &peer : adders)
            full += peer->count([](const QJsonObject &o) {
                return isError(o) && o.value("action").toInt() == 205;
            });
        return full;
    };
    // The test waits up to 10 s for any adder to see a 205 refusal, since all adds were sent
    // without waiting for answers.
    QTRY_VERIFY_WITH_TIMEOUT(refusals() > 0, 10000);
    RoomPeer *first = adders.front().get();
    first->sendRequest(208, "1");
    const QJsonObject playlist = first->waitForAction(208);
    const int songs = static_cast<int>(playlist.value("playlist").toArray().size());
    // More than 20 songs shows the cap is not tiny, and fewer than sent shows it took effect. The
    // whole compact playlist message must stay under 300 KiB.
    QVERIFY2(songs > 20 && songs < sent, qPrintable(QString::number(songs)));
    QVERIFY(QJsonDocument(playlist).toJson(QJsonDocument::Compact).size() < 300 * 1024);
}

// Three ways to make the server buffer HTTP before any upgrade. One is a body that claims 300 MB,
// one is header lines that never end, and one is complete requests repeated while the answers are
// never read.
void TestRoomServerGuards::boundsRequestsBeforeUpgrade_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("filler");
    QTest::addRow("huge body") << QByteArray(
        "POST /rooms HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n")
                               << QByteArray(1024, 'b');
    QTest::addRow("endless header") << QByteArray("GET /rooms HTTP/1.1\r\nHost: x\r\n")
                                    << QByteArray("X-Filler: " + QByteArray(100, 'h') + "\r\n");
    QTest::addRow("pipelined requests never read")
        << QByteArray() << QByteArray("GET /rooms HTTP/1.1\r\nHost: x\r\n\r\n");
}

void TestRoomServerGuards::boundsRequestsBeforeUpgrade()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, filler);
    // 48 MiB are offered, and the server must end the connection before it has taken them all.
    constexpr qint64 attackBytes = 48 * 1024 * 1024;
    const qint64 before = residentKb(serverPid());
    RawPeer attacker;
    QVERIFY(attacker.connectTo(m_server.port(), QHostAddress::LocalHost, 4096));
    const qint64 sent = attacker.flood(prefix, filler, attackBytes);
    // The server ends the connection long before taking it all in.
    QVERIFY2(sent < attackBytes, qPrintable(QString::number(sent)));
    QVERIFY(attacker.waitClosed());
    const qint64 grown = residentKb(serverPid()) - before;
    // Resident memory may grow by less than 8 MiB, a sixth of the bytes offered.
    QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
    // At most one answer, and it says the connection ends.
    QVERIFY(attacker.received.count("HTTP/1.1 ") <= 1);
    if (!attacker.received.isEmpty())
        QVERIFY(attacker.received.contains("Connection: close"));

    // Honest requests are answered as before.
    auto member = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(member);
    QCOMPARE(httpGet(m_server.roomsUrl()).array().size(), 1);
}

void TestRoomServerGuards::closesStalledRequests()
{
    // Started with the usual soft limit, which the server raises.
    m_server.setDescriptorLimit(1024);
    // A one-second request timeout closes stalled requests quickly.
    QVERIFY(m_server.start({ "--request-timeout", "1" }));
    const qint64 pid = serverPid();
    // The descriptor count with no clients connected, used as the baseline.
    const int idle = openDescriptors(pid);
    // The descriptor limit leaves room for every member the server admits.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    QByteArray files;
    // The line reads "Max open files", then the soft limit, the hard limit and the unit. After
    // simplified and a split on spaces, index 3 is the soft limit, which must now be at least
    // 2000.
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max open files"))
            files = line;
    }
    const QList<QByteArray> values = files.simplified().split(' ');
    QVERIFY2(values.size() >= 5 && values.at(3).toLongLong() >= 2000, files.constData());

    // Requests that never end: each holds a descriptor only until its deadline,
    // and one address holds only a few of them.
    std::vector<std::unique_ptr<RawPeer>> stalled;
    // 30 connections each send a request line and one header but never the blank line that would
    // end the request.
    for (int i = 0; i < 30; ++i) {
        stalled.push_back(std::make_unique<RawPeer>());
        QVERIFY(stalled.back()->connectTo(m_server.port()));
        stalled.back()->socket.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        stalled.back()->socket.flush();
    }
    // At most about eight of them may hold a descriptor at once from this one address.
    QTRY_VERIFY(openDescriptors(pid) <= idle + 8);
    for (const auto &peer : stalled)
        QVERIFY(peer->waitClosed(5000));
    // Once the one-second deadlines pass, every descriptor is released and a normal join still
    // works.
    QTRY_COMPARE(openDescriptors(pid), idle);
    QVERIFY(join(QStringLiteral("r"), QStringLiteral("1")));
}

void TestRoomServerGuards::dropsMembersThatDoNotRead()
{
    // A small system buffer keeps the server's own buffer for the sleeper
    // full, so that only cutting the connection ends it.
    QVERIFY(m_server.start({ "--idle-timeout", "3", "--send-buffer", "16" }));
    std::vector<std::unique_ptr<RoomPeer>> adders;
    for (const char *user : { "1", "2", "3" }) {
        adders.push_back(join(QStringLiteral("r"), QString::fromLatin1(user)));
        QVERIFY(adders.back());
    }
    // The three reading members send heartbeats every 300 ms throughout, so their connections keep
    // seeing traffic while the idle timeout runs.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&adders] {
        for (const auto &peer : adders)
            peer->send({ { "type", "heartbeat" }, { "timestamp", 1 } });
    });
    heartbeat.start(300);
    // This baseline is taken before the sleeper connects, so the final count shows that its
    // descriptor was freed.
    const int withoutSleeper = openDescriptors(serverPid());
    // Joins, then never reads again.
    const int sleeper = sleepingMember(m_server.port(), socketPath("r", "sleeper"));
    QVERIFY(sleeper >= 0);
    // The scope guard closes the raw descriptor on every exit, including a failed QVERIFY, which
    // returns early.
    const auto closeSleeper = qScopeGuard([sleeper] { ::close(sleeper); });
    RoomPeer *watcher = adders.front().get();
    // Four members in a list means the sleeper's handshake was accepted and it counts as a member.
    QVERIFY(!watcher
                 ->waitFor([](const QJsonObject &o) {
                     return isAction(o, 211) && o.value("client_list").toArray().size() == 4;
                 })
                 .isEmpty());

    const int mark = static_cast<int>(watcher->received.size());
    // Every queue change sends the whole queue to everyone: megabytes wait
    // for the sleeper, far more than the network holds for it. The title is
    // short enough for the singer ("Singer " and the title) to be accepted.
    const int songs = 75;
    for (int n = 0; n < songs; ++n) {
        QJsonObject params = songParams(QStringLiteral("s%1").arg(n), QString(190, QChar(0x6B4C)));
        params["coverurl"] = QString("https://img.example/" + QString(990, QLatin1Char('c')));
        // Adds rotate among the three readers, each sending its own userid (index plus one).
        adders[n % adders.size()]->sendRequest(205, QString::number(n % adders.size() + 1), params);
    }
    QVERIFY(!watcher
                 ->waitFor(
                     [](const QJsonObject &o) {
                         return isAction(o, 210) && o.value("playlist").toArray().size() == songs;
                     },
                     10000, mark)
                 .isEmpty());
    // Gone from the room once idle, not once it has read its backlog.
    const QJsonObject left = watcher->waitFor(
        [](const QJsonObject &o) {
            // Matches the first member list whose JSON no longer mentions the sleeper.
            return isAction(o, 211) && !QJsonDocument(o).toJson().contains("sleeper");
        },
        10000, mark);
    QCOMPARE(left.value("client_list").toArray().size(), 3);
    // The server frees the sleeper's descriptor even though the test still holds its end open
    // until the guard runs.
    QTRY_COMPARE(openDescriptors(serverPid()), withoutSleeper);
    // The readers were not dropped along with the sleeper.
    for (const auto &peer : adders)
        QVERIFY(peer->isOpen());
}

void TestRoomServerGuards::capsPerAddress_data()
{
    QTest::addColumn<bool>("newRooms");
    QTest::addRow("connections") << false;
    QTest::addRow("rooms created") << true;
}

void TestRoomServerGuards::capsPerAddress()
{
    QFETCH(bool, newRooms);
    // The limits per address: 20 connections into one room, or 5 rooms created.
    const int cap = newRooms ? 5 : 20;
    std::vector<std::unique_ptr<RoomPeer>> taken;
    for (int i = 0; i < cap; ++i) {
        taken.push_back(join(newRooms ? QStringLiteral("a%1").arg(i) : QStringLiteral("a0"),
                             QString::number(i)));
        QVERIFY(taken.back());
    }
    RoomPeer refused;
    // The join over the cap is closed without ever getting a member list.
    refused.open(m_server.memberUrl(newRooms ? "b" : "a0", "over"), 3000);
    QVERIFY(refused.waitClosed());
    QCOMPARE(refused.count([](const QJsonObject &o) { return isAction(o, 211); }), 0);

    // Others still get in, to new rooms too.
    RawPeer other;
    QVERIFY(other.connectTo(m_server.port(), QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(other.upgrade(socketPath("c", "other")));
    // A reply containing client_list shows the raw join was accepted.
    QVERIFY(other.waitForText("\"client_list\""));
    if (newRooms) // and this address into rooms that exist
        QVERIFY(join(QStringLiteral("a0"), QStringLiteral("more")));
}

void TestRoomServerGuards::rejoinTokenKeepsIdentity_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("takesOver");
    QTest::addRow("no token") << QString() << false;
    // A 16-character guess, the shortest length allowed for a real token by the check on given.
    QTest::addRow("wrong token") << "0123456789abcdef" << false;
    QTest::addRow("the holder's token") << "holder" << true;
}

void TestRoomServerGuards::rejoinTokenKeepsIdentity()
{
    QFETCH(QString, token);
    QFETCH(bool, takesOver);
    RoomPeer alice;
    QVERIFY(alice.open(m_server.memberUrl("r", "alice", "Alice")));
    // The token comes in the joiner's own member-list message.
    const QString given = alice.waitForAction(211).value("rejoin_token").toString();
    QVERIFY(given.size() >= 16);
    auto bob = join(QStringLiteral("r"), QStringLiteral("bob"));
    QVERIFY(bob);
    // Only the newcomer learns its token.
    QVERIFY(bob->count([](const QJsonObject &o) { return o.contains("rejoin_token"); }) == 1);
    // Alice still has exactly one token message, so Bob's arrival sent her neither her own token
    // again nor his.
    QCOMPARE(alice.count([](const QJsonObject &o) { return o.contains("rejoin_token"); }), 1);

    QUrl url = m_server.memberUrl("r", "alice", "Alice");
    if (!token.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem("rejoin_token", token == QLatin1String("holder") ? given : token);
        url.setQuery(query);
    }
    // Bob's messages from before the second join are skipped in the waits below.
    const int mark = static_cast<int>(bob->received.size());
    RoomPeer second;
    second.open(url, 3000);
    const QJsonObject answer
        = second.waitFor([](const QJsonObject &o) { return isAction(o, 211) || isError(o); });
    QCOMPARE(isAction(answer, 211), takesOver);
    // If the takeover is refused, the second connection is closed and its chat goes nowhere.
    // Alice's own chat must be the first relayed message Bob sees.
    if (!takesOver) {
        QVERIFY(second.waitClosed());
        // Sent after the close, so it must not reach the room.
        second.sendRequest(300, "alice", { { "message", "not me" } });
        QVERIFY(alice.isOpen());
        alice.sendRequest(300, "alice", { { "message", "me" } });
        QCOMPARE(bob->waitForAction(301, 5000, mark).value("data").toObject().value("message"),
                 "me");
        return;
    }
    // The old connection is let go; the room still counts Alice once.
    QVERIFY(alice.waitClosed());
    const QString renewed = answer.value("rejoin_token").toString();
    // A takeover hands out a fresh token that differs from the old one.
    QVERIFY(!renewed.isEmpty() && renewed != given);
    // Two members: Alice's new connection replaced the old one rather than adding a third member.
    QCOMPARE(answer.value("client_list").toArray().size(), 2);
    second.sendRequest(300, "alice", { { "message", "back" } });
    QCOMPARE(bob->waitForAction(301, 5000, mark).value("data").toObject().value("nickname"),
             "Alice");
    // The room list agrees and counts two members.
    QCOMPARE(httpGet(m_server.roomsUrl()).array().at(0).toObject().value("member_count").toInt(),
             2);
}

QTEST_MAIN(TestRoomServerGuards)
#include "tst_roomserverguards.moc"
