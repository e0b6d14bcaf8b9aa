// The room server run as its own process, driven by raw WebSocket peers.
#include "roomtestsupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Matches a server message by its integer action field. A missing or non-numeric field reads as 0,
// so it never matches a nonzero action.
bool isAction(const QJsonObject &o, int action)
{
    return o.value(QLatin1String("action")).toInt() == action;
}

// Refusals carry status "error". When this is used as a waitFor predicate, the refusal's own
// action field then names the request that was refused.
bool isError(const QJsonObject &o)
{
    return o.value(QLatin1String("status")).toString() == QLatin1String("error");
}

} // namespace

// Each slot runs against its own server process, because init starts one before every slot and
// data row and cleanup stops it afterwards. No room, member or queue state carries over between
// tests.
class TestRoomServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsOnlyItsPort();
    void membersSeeEachOtherAndSync();
    void addedSongReachesEveryone();
    void storesDurationsNormalised_data();
    void storesDurationsNormalised();
    void learnsLengthOfUnknownSong();

    void playbackControlsAreBroadcast();
    void removeAndMoveUp();
    void progressAndAutoAdvance();
    void chatIsEchoedToEveryone();
    void refusesAnotherUsersId();
    void hostileInputLeavesRoomIntact();
    void floodIsBounded();
    void roomListAndEmptyRoomsRemoved();
    void refusesPlainNonLoopback();
    void plainRequestOnSocketPathIsRefused();
    void servesTls_data();
    void servesTls();

private:
    // Returns null instead of failing the test, so every caller wraps the result in QVERIFY. The
    // nickname default lets tests that never check names leave it out.
    std::unique_ptr<RoomPeer> join(const QString &room, const QString &user,
                                   const QString &nickname = QStringLiteral("nick"));
    // Started by init for every slot. servesTls calls start on it again with certificate options
    // after init has already run.
    RoomServerProcess m_server;
};

void TestRoomServer::init()
{
    // A 300 ms progress interval keeps the timer-driven tests short. learnsLengthOfUnknownSong
    // waits 700 ms, more than two periods, and progressAndAutoAdvance expects two progress
    // messages well inside its five-second waits.
    QVERIFY(m_server.start({ QStringLiteral("--progress-interval"), QStringLiteral("300") }));
}

void TestRoomServer::cleanup()
{
    m_server.stop();
}

std::unique_ptr<RoomPeer> TestRoomServer::join(const QString &room, const QString &user,
                                               const QString &nickname)
{
    // Kept on the heap so that a failed open or a missing announcement can be reported as a null
    // pointer.
    auto peer = std::make_unique<RoomPeer>();
    if (!peer->open(m_server.memberUrl(room, user, nickname,
                                       QStringLiteral("https://img.example/") + user)))
        return nullptr;
    // Every join is announced with the member list.
    if (peer->waitForAction(211).isEmpty())
        return nullptr;
    return peer;
}

// Besides the standard output check, this shows that heartbeats are answered with the server's own
// clock. A timestamp above 1e12 cannot be the 1 that was sent, and it is too large for seconds
// since the epoch.
void TestRoomServer::printsOnlyItsPort()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(a);
    a->send({ { "type", "heartbeat" }, { "timestamp", 1 } });
    const QJsonObject answer = a->waitFor(
        [](const QJsonObject &o) { return o.value(QLatin1String("type")) == "heartbeat"; });
    QVERIFY(answer.value(QLatin1String("timestamp")).toDouble() > 1e12);
    // Standard output must be exactly this one line ending in a newline. Any other text the server
    // writes there makes the comparison fail.
    QCOMPARE(m_server.standardOutput(),
             QByteArray("MIRELO_ROOM_PORT=") + QByteArray::number(m_server.port()) + '\n');
}

void TestRoomServer::membersSeeEachOtherAndSync()
{
    auto a = join(QStringLiteral("r1"), QStringLiteral("100"), QStringLiteral("Ann"));
    QVERIFY(a);
    // Later waits on A start from this index, so the member list A got for its own join cannot
    // satisfy the wait for B's arrival.
    const int mark = static_cast<int>(a->received.size());
    auto b = join(QStringLiteral("r1"), QStringLiteral("200"), QStringLiteral("Bob"));
    QVERIFY(b);

    // A hears of B: a bigger member list and an activity line.
    const QJsonObject list = a->waitForAction(211, 5000, mark);
    QCOMPARE(list.value("client_list").toArray().size(), 2);
    // Index 1 is B, so the test relies on the list keeping join order.
    QCOMPARE(list.value("client_list").toArray().at(1).toObject().value("nickname"), "Bob");
    QCOMPARE(list.value("client_list").toArray().at(1).toObject().value("userId"), "200");
    const QJsonObject activity = a->waitForAction(302, 5000, mark);
    const QJsonObject entry = activity.value("actions").toArray().at(0).toObject();
    QCOMPARE(entry.value("userid"), "200");
    QCOMPARE(entry.value("msg_type"), "action");
    // The check only rules out a missing or zero time. Any positive epoch value in seconds or
    // larger passes.
    QVERIFY(entry.value("time").toDouble() > 1e9);
    // B gets the room's history (A's join) on arrival.
    QCOMPARE(b->waitForAction(302).value("actions").toArray().at(0).toObject().value("userid"),
             "100");

    // The three requests are answered under the same action codes: the current song (200), the
    // queue (208) and the member list (212). Only B gets these answers.
    b->sendRequest(200, "200");
    b->sendRequest(208, "200");
    b->sendRequest(212, "200");
    QVERIFY(!b->waitForAction(200).contains("data")); // nothing plays yet
    const QJsonObject playlist = b->waitForAction(208);
    QVERIFY(playlist.value("playlist").isArray());
    QVERIFY(playlist.value("playlist").toArray().isEmpty());
    // With an empty queue the answer leaves song_info out rather than sending an empty object.
    QVERIFY(!playlist.contains("song_info"));
    QCOMPARE(b->waitForAction(212).value("client_list").toArray().size(), 2);
}

void TestRoomServer::addedSongReachesEveryone()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"), QStringLiteral("Ann"));
    auto b = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(a && b);
    // Only the hash and title are given. The expected album, cover URL and 03:45 duration below
    // are the values songParams fills in for hash h1.
    a->sendRequest(205, "1", songParams("h1", "First"));
    // The member who added the song and the one who did not must get the same playlist and song
    // info, so both are checked peer by peer.
    for (RoomPeer *peer : { a.get(), b.get() }) {
        const QJsonObject playlist = peer->waitForAction(210);
        const QJsonArray items = playlist.value("playlist").toArray();
        QCOMPARE(items.size(), 1);
        const QJsonObject item = items.at(0).toObject();
        QCOMPARE(item.value("songhash"), "h1");
        QCOMPARE(item.value("songname"), "First");
        QCOMPARE(item.value("album_name"), "Album");
        QCOMPARE(item.value("cover_url"), "https://img.example/h1.jpg");
        // The added_by fields come from the adder's join query, not from the song request, so Ann
        // and her avatar URL appear here.
        QCOMPARE(item.value("added_by_nickname"), "Ann");
        QCOMPARE(item.value("added_by_avatar"), "https://img.example/1");
        QCOMPARE(playlist.value("song_info").toObject().value("songhash"), "h1");
        const QJsonObject info = peer->waitForAction(209).value("data").toObject();
        QCOMPARE(info.value("songhash"), "h1");
        // The first song added to an empty room starts playing at once, without a separate play
        // request.
        QCOMPARE(info.value("is_playing").toInt(), 1);
        QCOMPARE(info.value("duration"), "03:45");
        QVERIFY(info.value("played_percent").isDouble());
        QVERIFY(info.value("song_url").isString());
    }
    // The same song again is refused with the request's code.
    const int mark = static_cast<int>(a->received.size());
    a->sendRequest(205, "1", songParams("h1", "First"));
    // The wait starts from mark, so only a refusal after the repeated add counts. It must echo
    // action 205 and carry a non-empty message.
    const QJsonObject refused = a->waitFor(isError, 5000, mark);
    QCOMPARE(refused.value("action").toInt(), 205);
    QVERIFY(!refused.value("message").toString().isEmpty());
}

// Each row pairs the duration sent with the form the server stores: mm:ss under an hour, h:mm:ss
// from an hour up, and empty when the length is unknown. For example 62:00 is 3720 seconds, stored
// as 1:02:00. A bare 225 is 3 minutes 45, stored as 03:45.
void TestRoomServer::storesDurationsNormalised_data()
{
    QTest::addColumn<QJsonValue>("duration");
    QTest::addColumn<QString>("stored");
    QTest::addRow("m:ss") << QJsonValue("3:45") << "03:45";
    QTest::addRow("mm:ss") << QJsonValue("03:45") << "03:45";
    QTest::addRow("h:mm:ss") << QJsonValue("1:02:03") << "1:02:03";
    QTest::addRow("minutes past the hour") << QJsonValue("62:00") << "1:02:00";
    QTest::addRow("seconds") << QJsonValue("225") << "03:45";
    // Search results without a length carry "00:00", playlist tracks "".
    QTest::addRow("unknown as zero") << QJsonValue("00:00") << "";
    QTest::addRow("unknown as empty") << QJsonValue("") << "";
    // Undefined marks the row where the field is left out entirely rather than sent as an empty
    // string.
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
}

void TestRoomServer::storesDurationsNormalised()
{
    QFETCH(QJsonValue, duration);
    QFETCH(QString, stored);
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(a);
    QJsonObject params = songParams("h1");
    // The duration that songParams fills in is removed first, so each row alone decides the field,
    // including leaving it absent.
    params.remove("duration");
    if (!duration.isUndefined())
        params.insert("duration", duration);
    a->sendRequest(205, "1", params);
    const QJsonObject playlist = a->waitForAction(210);
    QCOMPARE(playlist.value("playlist").toArray().at(0).toObject().value("duration"), stored);
    const QJsonObject info = a->waitForAction(209).value("data").toObject();
    // The stored form must match in both places: the playlist broadcast and the song info sent to
    // members.
    QCOMPARE(info.value("duration"), stored);
    QCOMPARE(info.value("is_playing").toInt(), 1);
    if (stored.isEmpty()) // members must not seek to a fraction of an unknown length
        QCOMPARE(info.value("played_percent").toDouble(), 0.0);
}

// A length of "00:00" counts as unknown. A later 200 request carrying duration_seconds fills it in
// once, and a one-second length makes the room move on to the next song.
void TestRoomServer::learnsLengthOfUnknownSong()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    auto b = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(a && b);
    a->sendRequest(205, "1", songParams("open", "Open", "00:00"));
    a->sendRequest(205, "1", songParams("next", "Next", "3:00"));
    // Waiting until B sees the two-song playlist makes sure both adds were handled before the test
    // starts counting progress messages.
    QVERIFY(!b->waitFor([](const QJsonObject &o) {
                  return isAction(o, 210) && o.value("playlist").toArray().size() == 2;
              }).isEmpty());
    // No progress goes out while nobody knows the length: members would seek by
    // it. Progress goes out on a timer; the wait is longer than its period.
    QTest::qWait(700);
    // Without a start index, count scans everything B received since joining, so no 213 message
    // may have arrived at all.
    QCOMPARE(b->count([](const QJsonObject &o) { return isAction(o, 213); }), 0);

    // A member's player knows the length now (one second, so the song ends).
    const int mark = static_cast<int>(b->received.size());
    // Action 200 with a songhash and duration_seconds reports a length from a member's player. The
    // server answers the sender with the current song.
    a->sendRequest(200, "1", { { "songhash", "open" }, { "duration_seconds", 1 } });
    const QJsonObject changed = b->waitForAction(210, 5000, mark);
    // One second is stored as 00:01, and the changed queue goes to everyone.
    QCOMPARE(changed.value("playlist").toArray().at(0).toObject().value("duration"), "00:01");
    QCOMPARE(a->waitForAction(200, 5000, mark).value("data").toObject().value("songhash"), "open");
    // "next" becoming current proves that the learnt one-second length drives the room's clock.
    QVERIFY(!b->waitFor(
                  [](const QJsonObject &o) {
                      return isAction(o, 209)
                          && o.value("data").toObject().value("songhash") == "next";
                  },
                  5000, mark)
                 .isEmpty());
    // A length is learnt once: later reports change nothing.
    const int later = static_cast<int>(b->received.size());
    // 500 seconds would read 08:20. The lack of any new playlist broadcast after this shows the
    // report was ignored.
    a->sendRequest(200, "1", { { "songhash", "open" }, { "duration_seconds", 500 } });
    // Waiting for the sender's answer first proves the request was handled before B's messages are
    // counted.
    QVERIFY(!a->waitForAction(200, 5000, later).isEmpty());
    QCOMPARE(b->count([](const QJsonObject &o) { return isAction(o, 210); }, later), 0);
}

// Expected behaviour: 203 pauses, 204 resumes, 201 moves to the next song and wraps after the
// last, and 202 plays a queued song by hash. Each change reaches the other member as a 209
// message.
void TestRoomServer::playbackControlsAreBroadcast()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    auto b = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(a && b);
    a->sendRequest(205, "1", songParams("h1", "One"));
    a->sendRequest(205, "1", songParams("h2", "Two"));
    QVERIFY(!b->waitFor([](const QJsonObject &o) {
                  return isAction(o, 210) && o.value("playlist").toArray().size() == 2;
              }).isEmpty());

    // Each wait below starts from a fresh mark, so an earlier 209 for another change cannot answer
    // it.
    int mark = static_cast<int>(b->received.size());
    a->sendRequest(203, "1");
    QJsonObject info = b->waitForAction(209, 5000, mark).value("data").toObject();
    QCOMPARE(info.value("songhash"), "h1");
    QCOMPARE(info.value("is_playing").toInt(), 0);
    // Paused: the room's clock stands still (only time can show it).
    const double frozen = info.value("played_percent").toDouble();
    // 400 ms is longer than the 300 ms progress interval. An unchanged percentage after this wait
    // shows the clock did not move.
    QTest::qWait(400);
    mark = static_cast<int>(b->received.size());
    // B asks this time, so the value compared is B's own 200 answer, not a broadcast.
    b->sendRequest(200, "2");
    QCOMPARE(b->waitForAction(200, 5000, mark)
                 .value("data")
                 .toObject()
                 .value("played_percent")
                 .toDouble(),
             frozen);

    mark = static_cast<int>(b->received.size());
    a->sendRequest(204, "1");
    QCOMPARE(b->waitForAction(209, 5000, mark).value("data").toObject().value("is_playing").toInt(),
             1);

    mark = static_cast<int>(b->received.size());
    a->sendRequest(201, "1");
    info = b->waitForAction(209, 5000, mark).value("data").toObject();
    QCOMPARE(info.value("songhash"), "h2");
    // The new song starts from the beginning. The bound of 0.01 allows for the moment already
    // played.
    QVERIFY(info.value("played_percent").toDouble() < 0.01);

    // Next at the end wraps to the first song; play-by-hash picks any queued song.
    mark = static_cast<int>(b->received.size());
    a->sendRequest(201, "1");
    QCOMPARE(b->waitForAction(209, 5000, mark).value("data").toObject().value("songhash"), "h1");
    mark = static_cast<int>(b->received.size());
    a->sendRequest(202, "1", { { "songhash", "h2" } });
    QCOMPARE(b->waitForAction(209, 5000, mark).value("data").toObject().value("songhash"), "h2");
    mark = static_cast<int>(a->received.size());
    // An unknown hash is refused under the request's own action code.
    a->sendRequest(202, "1", { { "songhash", "missing" } });
    QCOMPARE(a->waitFor(isError, 5000, mark).value("action").toInt(), 202);
}

void TestRoomServer::removeAndMoveUp()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(a);
    // The four songs are added in order. The first starts playing, so the queue reads h1 to h4
    // with h1 current.
    for (const char *hash : { "h1", "h2", "h3", "h4" })
        a->sendRequest(205, "1", songParams(QString::fromLatin1(hash)));
    // Reduces a playlist message to its hashes in order, so queue order can be compared as a list.
    // A message without a playlist gives an empty list.
    auto hashes = [](const QJsonObject &o) {
        QStringList list;
        for (const QJsonValue &v : o.value("playlist").toArray())
            list << v.toObject().value("songhash").toString();
        return list;
    };
    // Matches any message holding four songs rather than action 210 only, since both kinds of
    // playlist message carry the field.
    QVERIFY(!a->waitFor([&](const QJsonObject &o) { return hashes(o).size() == 4; }).isEmpty());

    int mark = static_cast<int>(a->received.size());
    a->sendRequest(207, "1", { { "songhash", "h4" } }); // plays right after the current song
    // h4 moves to just after the current h1, and h2 and h3 each shift back by one.
    QCOMPARE(hashes(a->waitForAction(210, 5000, mark)), QStringList({ "h1", "h4", "h2", "h3" }));

    mark = static_cast<int>(a->received.size());
    a->sendRequest(206, "1", { { "songhash", "h1" } }); // the current song: the next one plays
    QCOMPARE(hashes(a->waitForAction(210, 5000, mark)), QStringList({ "h4", "h2", "h3" }));
    QCOMPARE(a->waitForAction(209, 5000, mark).value("data").toObject().value("songhash"), "h4");

    // Removing the two songs that follow leaves h4 alone and current. These answers are not waited
    // for, which is why the next mark is taken only afterwards.
    for (const char *hash : { "h2", "h3" })
        a->sendRequest(206, "1", { { "songhash", QString::fromLatin1(hash) } });
    mark = static_cast<int>(a->received.size());
    a->sendRequest(206, "1", { { "songhash", "h4" } }); // the last one: members are told it stopped
    // The stop notice still names the removed song, now with is_playing 0.
    const QJsonObject stopped = a->waitForAction(209, 5000, mark).value("data").toObject();
    QCOMPARE(stopped.value("songhash"), "h4");
    QCOMPARE(stopped.value("is_playing").toInt(), 0);
    mark = static_cast<int>(a->received.size());
    // With the queue empty, next has nothing to play and is refused under action 201.
    a->sendRequest(201, "1");
    QCOMPARE(a->waitFor(isError, 5000, mark).value("action").toInt(), 201);
}

// Progress messages (213) follow the 300 ms timer set in init. The two-second song must end by
// itself and the room must then start "long".
void TestRoomServer::progressAndAutoAdvance()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(a);
    // A bare "2" is read as seconds, like the "225" row of storesDurationsNormalised.
    a->sendRequest(205, "1", songParams("short", "Short", "2"));
    a->sendRequest(205, "1", songParams("long", "Long", "3:00"));
    const QJsonObject first = a->waitForAction(213).value("data").toObject();
    QCOMPARE(first.value("songhash"), "short");
    QCOMPARE(first.value("is_playing").toInt(), 1);
    const int mark = static_cast<int>(a->received.size());
    // A second progress message, taken from after the first, must show a larger percentage, so the
    // clock advances while the song plays.
    const QJsonObject later = a->waitForAction(213, 5000, mark).value("data").toObject();
    QVERIFY(later.value("played_percent").toDouble() > first.value("played_percent").toDouble());
    // The two-second song ends on the room's clock and the next one starts.
    const QJsonObject next = a->waitFor([](const QJsonObject &o) {
        return isAction(o, 209) && o.value("data").toObject().value("songhash") == "long";
    });
    QVERIFY(!next.isEmpty());
}

void TestRoomServer::chatIsEchoedToEveryone()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"), QStringLiteral("Ann"));
    auto b = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(a && b);
    // Leading and trailing spaces are trimmed and non-ASCII text is kept unchanged, as the
    // expected message shows.
    a->sendRequest(300, "1", { { "message", "  hello 你好  " } });
    for (RoomPeer *peer : { a.get(), b.get() }) {
        const QJsonObject data = peer->waitForAction(301).value("data").toObject();
        QCOMPARE(data.value("userid"), "1");
        QCOMPARE(data.value("nickname"), "Ann");
        QCOMPARE(data.value("avatar_url"), "https://img.example/1");
        QCOMPARE(data.value("message"), "hello 你好");
        // Chat time is in seconds since the epoch and must be within five seconds of the test's
        // clock.
        QVERIFY(qAbs(data.value("time").toDouble() - QDateTime::currentSecsSinceEpoch()) < 5);
    }
    // A message of only spaces is empty after trimming, so it is refused under action 300.
    a->sendRequest(300, "1", { { "message", "   " } });
    QCOMPARE(a->waitFor(isError).value("action").toInt(), 300);
    // A late joiner gets the chat among the room's history.
    auto c = join(QStringLiteral("r"), QStringLiteral("3"));
    QVERIFY(c);
    const QJsonArray history = c->waitForAction(302).value("actions").toArray();
    bool sawChat = false;
    // The history also holds join entries, so it is searched for the chat line rather than read at
    // a fixed index.
    for (const QJsonValue &v : history)
        sawChat |= v.toObject().value("msg_type") == "chat"
            && v.toObject().value("message") == "hello 你好";
    QVERIFY(sawChat);
}

// A request whose userid names another member is refused, and the refusal does not close the
// sender's connection.
void TestRoomServer::refusesAnotherUsersId()
{
    auto a = join(QStringLiteral("r"), QStringLiteral("1"));
    auto b = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(a && b);
    a->sendRequest(205, "1", songParams("h1"));
    QVERIFY(!b->waitForAction(209).isEmpty());
    const int mark = static_cast<int>(b->received.size());
    b->sendRequest(203, "1"); // B pretends to be A
    const QJsonObject refused = b->waitFor(isError, 5000, mark);
    QCOMPARE(refused.value("action").toInt(), 203);
    b->sendRequest(300, "2", { { "message", "after" } });
    // B can still chat after the refusal, so its connection stayed open and usable.
    QVERIFY(!b->waitForAction(301, 5000, mark).isEmpty());
    // No song info after mark shows the pause was never carried out.
    QCOMPARE(b->count([](const QJsonObject &o) { return isAction(o, 209); }, mark), 0);
}

void TestRoomServer::hostileInputLeavesRoomIntact()
{
    auto good = join(QStringLiteral("r"), QStringLiteral("1"));
    auto bad = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(good && bad);
    good->sendRequest(205, "1", songParams("h1"));
    QVERIFY(!good->waitForAction(209).isEmpty());

    // Each string is broken in a different way. There is text that is not JSON, JSON that is not
    // an object, and objects with missing fields. Others carry an action as a string, a fraction,
    // a number far out of range or an unknown code, or params and fields of the wrong JSON type.
    const QStringList garbage {
        "not json",
        "[1,2,3]",
        "{}",
        "null",
        "{\"action\":\"203\",\"userid\":\"2\"}",
        "{\"action\":203.5,\"userid\":\"2\"}",
        "{\"action\":206,\"userid\":\"2\",\"params\":[1]}",
        "{\"action\":206,\"userid\":\"2\",\"params\":{\"songhash\":[\"h1\"]}}",
        "{\"action\":205,\"userid\":\"2\",\"params\":{\"songhash\":{},\"songname\":1}}",
        "{\"action\":300,\"userid\":\"2\",\"params\":{\"message\":123}}",
        "{\"action\":1e300,\"userid\":\"2\"}",
        "{\"action\":999,\"userid\":\"2\"}",
    };
    for (const QString &text : garbage)
        bad->sendText(text);
    // A binary frame is sent as well. At least one error reply must come back, and the first one
    // satisfies the wait.
    bad->socket().sendBinaryMessage(QByteArray(100, 'x'));
    QVERIFY(!bad->waitFor(isError).isEmpty());

    // A frame over the size limit ends only the sender's connection.
    bad->sendText(QString(64 * 1024, QLatin1Char('x')));
    // waitClosed succeeds only if the server ends the bad peer's connection after the 64 KiB text
    // frame.
    QVERIFY(bad->waitClosed());

    const int mark = static_cast<int>(good->received.size());
    good->sendRequest(208, "1");
    const QJsonObject playlist = good->waitForAction(208, 5000, mark);
    QCOMPARE(playlist.value("playlist").toArray().size(), 1);
    // The song added before the garbage is still queued and still playing.
    QCOMPARE(playlist.value("song_info").toObject().value("is_playing").toInt(), 1);
    // The member list drops to one once the bad peer's connection is gone.
    QVERIFY(!good->waitFor([](const QJsonObject &o) {
                     return isAction(o, 211) && o.value("client_list").toArray().size() == 1;
                 })
                 .isEmpty());
}

// 2000 chat requests are sent without waiting for any answers. The server must cut the flooder
// off, while the other member keeps its connection.
void TestRoomServer::floodIsBounded()
{
    auto good = join(QStringLiteral("r"), QStringLiteral("1"));
    auto flood = join(QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(good && flood);
    for (int i = 0; i < 2000; ++i)
        flood->sendRequest(300, "2", { { "message", QStringLiteral("spam %1").arg(i) } });
    QVERIFY(flood->waitClosed(10000));
    // The policy-violated close code tells this cut apart from an ordinary drop of the connection.
    QCOMPARE(flood->closeCode(), int(QWebSocketProtocol::CloseCodePolicyViolated));
    // The room still answers the others, and relays in order: by the time its
    // answer arrives, every relayed line of the burst has arrived before it.
    const int mark = static_cast<int>(good->received.size());
    good->sendRequest(300, "1", { { "message", "still here" } });
    const auto stillHere = [](const QJsonObject &o) {
        return isAction(o, 301) && o.value("data").toObject().value("message") == "still here";
    };
    QVERIFY(!good->waitFor(stillHere, 5000, mark).isEmpty());
    // Only the burst got through.
    const int relayed = good->count([](const QJsonObject &o) { return isAction(o, 301); }) - 1;
    QVERIFY2(relayed > 0 && relayed <= 60, qPrintable(QString::number(relayed)));
}

void TestRoomServer::roomListAndEmptyRoomsRemoved()
{
    auto a = join(QStringLiteral("busy"), QStringLiteral("1"));
    auto b = join(QStringLiteral("busy"), QStringLiteral("2"));
    auto c = join(QStringLiteral("quiet"), QStringLiteral("3"));
    QVERIFY(a && b && c);
    a->sendRequest(205, "1", songParams("h1", "Title"));
    QVERIFY(!a->waitForAction(209).isEmpty());

    // The room list is fetched over plain HTTP and holds one entry per room that has members, so
    // it has two entries here.
    const QJsonArray rooms = httpGet(m_server.roomsUrl()).array();
    QCOMPARE(rooms.size(), 2);
    // The test relies on busy being listed before quiet.
    const QJsonObject busy = rooms.at(0).toObject();
    QCOMPARE(busy.value("room_id"), "busy");
    QCOMPARE(busy.value("member_count").toInt(), 2);
    QCOMPARE(busy.value("current_song"), "Title");
    // The singer is "Singer " followed by the title, as songParams fills it in.
    QCOMPARE(busy.value("singername"), "Singer Title");
    QCOMPARE(busy.value("cover_url"), "https://img.example/h1.jpg");
    // A room with nothing playing reports current_song as an empty string. A missing field would
    // not compare equal here.
    QCOMPARE(rooms.at(1).toObject().value("current_song"), "");

    // Closing c leaves quiet empty, so it must disappear. Closing a leaves busy with one member.
    c->socket().close();
    a->socket().close();
    QVERIFY(c->waitClosed() && a->waitClosed());
    // QTRY_COMPARE retries, because the room is removed only after the server has handled the
    // close.
    QTRY_COMPARE(httpGet(m_server.roomsUrl()).array().size(), 1);
    QCOMPARE(httpGet(m_server.roomsUrl()).array().at(0).toObject().value("member_count").toInt(),
             1);
}

// This starts the executable directly, not through m_server. Listening on every interface without
// TLS must end with exit code 2 before anything is printed.
void TestRoomServer::refusesPlainNonLoopback()
{
    QProcess process;
    process.start(RoomServerProcess::executable(), { "--port", "0", "--host", "0.0.0.0" });
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestRoomServer::plainRequestOnSocketPathIsRefused()
{
    QNetworkAccessManager manager;
    QUrl url = m_server.roomsUrl();
    // /ws is the path where WebSocket upgrades happen. A plain GET without upgrade headers must
    // get HTTP 400.
    url.setPath("/ws");
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    // The reply is handed back to the caller by get, so it is freed here once the test is done
    // with it.
    reply->deleteLater();
}

void TestRoomServer::servesTls_data()
{
    // Certificates from public authorities come with an intermediate; clients
    // trust only the root.
    QTest::addColumn<bool>("intermediate");
    QTest::addRow("signed by the root") << false;
    QTest::addRow("signed by an intermediate") << true;
}

void TestRoomServer::servesTls()
{
    // The test is skipped, not failed, when Qt has no TLS back end.
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS back end");
    // The temporary directory holds the generated certificate and key files until the test
    // returns.
    QTemporaryDir dir;
    TestCertificates certs;
    QFETCH(bool, intermediate);
    QVERIFY(certs.make(dir.path(), intermediate));
    // start is called again, now with certificate and key, so the scheme the server reports
    // becomes wss.
    QVERIFY(m_server.start({ "--cert", certs.certFile, "--key", certs.keyFile }));
    QCOMPARE(m_server.scheme(), "wss");

    // Without the test authority the certificate is rejected.
    RoomPeer stranger;
    // The 3000 ms timeout bounds the wait for a handshake that must fail.
    QVERIFY(!stranger.open(m_server.memberUrl("r", "9"), 3000));

    RoomPeer peer;
    // Only the test root is trusted, so in the intermediate row the handshake succeeds only if the
    // chain the server presents lets the client reach that root.
    peer.setSslConfiguration(certs.trustingConfiguration());
    QVERIFY(peer.open(m_server.memberUrl("secure", "1")));
    QVERIFY(!peer.waitForAction(211).isEmpty());

    const QSslConfiguration trusting = certs.trustingConfiguration();
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    // The room list over HTTPS must succeed with the trusting configuration and show the one
    // secure room.
    const QJsonArray rooms = httpGet(m_server.roomsUrl(), &trusting, &error).array();
    QCOMPARE(error, QNetworkReply::NoError);
    QCOMPARE(rooms.size(), 1);
    QCOMPARE(rooms.at(0).toObject().value("room_id"), "secure");
    // Without the trusting configuration, the same HTTPS request must fail.
    httpGet(m_server.roomsUrl(), nullptr, &error);
    QVERIFY(error != QNetworkReply::NoError);
}

QTEST_MAIN(TestRoomServer)
#include "tst_roomserver.moc"
