// Two room server nodes sharing their rooms through a real Redis.
#include "core/servicesettings.h"
#include "recordingplayer.h"
#include "roomtestsupport.h"
#include "together/websocketclient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Passed to both nodes as --lease-ms. The time bounds in the tests below are derived from it.
constexpr int leaseMs = 800;
// Passed to both nodes as --progress-interval.
constexpr int progressMs = 300;

// toInt() gives 0 for a missing or non-numeric action, so such a frame never matches a nonzero
// code.
bool isAction(const QJsonObject &o, int action)
{
    return o.value(QLatin1String("action")).toInt() == action;
}

// The match is exact, so "Error" is not an error here.
bool isError(const QJsonObject &o)
{
    return o.value(QLatin1String("status")).toString() == QLatin1String("error");
}

// What every member of a room must see alike: songs, queues, chat and activity.
QList<QJsonObject> shared(const RoomPeer &peer, int from)
{
    QList<QJsonObject> list;
    // Starts at from, so frames received before the measured span, such as those from the join,
    // are left out.
    for (int i = from; i < peer.received.size(); ++i) {
        const int action = peer.received.at(i).value(QLatin1String("action")).toInt();
        // Any other code, including 208 and 211, is left out of the comparison.
        if (action == 209 || action == 210 || action == 301 || action == 302)
            list.append(peer.received.at(i));
    }
    return list;
}

// A frame without client_list counts as 0 members.
int memberCount(const QJsonObject &list)
{
    return static_cast<int>(list.value(QLatin1String("client_list")).toArray().size());
}

} // namespace

// init gives each test a fresh Redis and two nodes, a and b, that use it. cleanup stops the nodes
// before Redis.
class TestRoomCluster : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void membersOnTwoNodesShareOneRoom();
    void roomGoesOnWhenLeaseHolderDies_data();
    void roomGoesOnWhenLeaseHolderDies();
    void nodesRecoverWhenRedisReturns();
    void membersOfAKilledNodeRejoinThroughTheOther();

private:
    // Opens a member connection and returns it only once a 211 frame has arrived. It returns
    // nullptr on failure, which is why callers QVERIFY the result.
    std::unique_ptr<RoomPeer> join(RoomServerProcess &node, const QString &room,
                                   const QString &user, const QString &token = {});
    bool startNode(RoomServerProcess &node);

    RedisServerProcess m_redis;
    RoomServerProcess m_a;
    RoomServerProcess m_b;
};

// Redis starts first because each node is given its URL. A failed start fails the test before its
// body runs.
void TestRoomCluster::init()
{
    if (!RedisServerProcess::isInstalled())
        QSKIP("redis-server is not installed (scripts/install-deps.sh installs it)");
    QVERIFY(m_redis.start());
    QVERIFY(startNode(m_a));
    QVERIFY(startNode(m_b));
}

// Stops both nodes first, then Redis.
void TestRoomCluster::cleanup()
{
    m_a.stop();
    m_b.stop();
    m_redis.stop();
}

// Every node uses the shared Redis URL and the short lease and progress times, so failover happens
// within a test's waits.
bool TestRoomCluster::startNode(RoomServerProcess &node)
{
    return node.start({ QStringLiteral("--redis"), m_redis.url(), QStringLiteral("--lease-ms"),
                        QString::number(leaseMs), QStringLiteral("--progress-interval"),
                        QString::number(progressMs) });
}

std::unique_ptr<RoomPeer> TestRoomCluster::join(RoomServerProcess &node, const QString &room,
                                                const QString &user, const QString &token)
{
    auto peer = std::make_unique<RoomPeer>();
    QUrl url = node.memberUrl(room, user, QStringLiteral("nick") + user);
    // A non-empty token is added as rejoin_token, which asks for the seat that token holds.
    if (!token.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("rejoin_token"), token);
        url.setQuery(query);
    }
    // Without the 211 wait, a caller could send before it is seated in the room.
    if (!peer->open(url) || peer->waitForAction(211).isEmpty())
        return nullptr;
    return peer;
}

// Adds a song on node a, joins on node b, and checks that the room state, the identity check, the
// order of events and the room list are shared through Redis.
void TestRoomCluster::membersOnTwoNodesShareOneRoom()
{
    auto ann = join(m_a, QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(ann);
    // 205 adds a song.
    ann->sendRequest(205, "1", songParams("first", "First", "3:00"));
    QVERIFY(!ann->waitForAction(209).isEmpty());

    auto bob = join(m_b, QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(bob);
    // The newcomer on the other node gets the room as the first node left it.
    bob->sendRequest(208, "2");
    const QJsonObject queue = bob->waitForAction(208);
    QCOMPARE(queue.value("playlist").toArray().size(), 1);
    QCOMPARE(queue.value("song_info").toObject().value("songhash"), "first");
    // The member on node a sees the list reach two members.
    QVERIFY(
        !ann->waitFor([](const QJsonObject &o) { return isAction(o, 211) && memberCount(o) == 2; })
             .isEmpty());
    // Identity is checked against the whole room, whichever node is asked.
    RoomPeer impostor;
    // User "1" is already seated through node a, so a second connection as "1" on node b gets an
    // error frame.
    impostor.open(m_b.memberUrl(QStringLiteral("r"), QStringLiteral("1")));
    QCOMPARE(impostor.waitFor(isError).value("message"), "该用户已在房间中");

    const int annFrom = static_cast<int>(ann->received.size());
    const int bobFrom = static_cast<int>(bob->received.size());
    // Requests from both nodes at once: every member sees them in one order.
    bob->sendRequest(205, "2", songParams("second", "Second", "3:00"));
    bob->sendRequest(300, "2", { { "message", "b1" } });
    ann->sendRequest(300, "1", { { "message", "a1" } });
    bob->sendRequest(203, "2");
    ann->sendRequest(300, "1", { { "message", "a2" } });
    ann->sendRequest(201, "1");
    bob->sendRequest(300, "2", { { "message", "b2" } });
    // Chats (300), a pause (203), a next (201) and an add (205) are sent through both nodes
    // interleaved. Each peer must see ten shared frames from them.
    QTRY_COMPARE(shared(*ann, annFrom).size(), 10);
    QTRY_COMPARE(shared(*bob, bobFrom).size(), 10);
    // Equal lists mean the same frames in the same order on both nodes.
    QCOMPARE(shared(*ann, annFrom), shared(*bob, bobFrom));
    const QList<QJsonObject> seen = shared(*ann, annFrom);
    // Bob's pause (203) must show up as a 209 frame with is_playing 0.
    QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const QJsonObject &o) {
        return isAction(o, 209) && o.value("data").toObject().value("is_playing") == 0;
    }));

    // Either node lists the room with its members on both.
    const QJsonArray rooms = httpGet(m_a.roomsUrl()).array();
    QCOMPARE(rooms.size(), 1);
    QCOMPARE(rooms.at(0).toObject().value("member_count"), 2);
    // Node b returns exactly the same array as node a.
    QCOMPARE(httpGet(m_b.roomsUrl()).array(), rooms);
}

void TestRoomCluster::roomGoesOnWhenLeaseHolderDies_data()
{
    // QProcess::kill() ends the node at once. terminate() asks it to stop, so it may clean up
    // first.
    QTest::addColumn<bool>("graceful");
    QTest::addRow("killed") << false;
    QTest::addRow("terminated") << true;
}

// Only node a has members at first, so it holds the room's lease. The test then ends node a and
// checks that node b takes over the progress ticks, drops the dead member and reseats it through
// its token.
void TestRoomCluster::roomGoesOnWhenLeaseHolderDies()
{
    QFETCH(bool, graceful);
    auto ann = join(m_a, QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(ann);
    // The token comes from the 211 frame and is used to rejoin later.
    const QString token = ann->waitForAction(211).value("rejoin_token").toString();
    QVERIFY(!token.isEmpty());
    // A ten-minute song keeps playing for the whole test.
    ann->sendRequest(205, "1", songParams("long", "Long", "10:00"));
    // Progress comes only from the lease holder: the only node with members.
    QVERIFY(!ann->waitForAction(213, 4 * leaseMs).isEmpty());
    auto bob = join(m_b, QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(bob);

    // Only frames received after the death count below.
    const int from = static_cast<int>(bob->received.size());
    QElapsedTimer sinceDeath;
    if (graceful)
        m_a.process()->terminate();
    else
        m_a.process()->kill();
    sinceDeath.start();
    QVERIFY(m_a.process()->waitForFinished(3000));
    // Node b now sends the 213 progress frames.
    QVERIFY(!bob->waitForAction(213, 10000, from).isEmpty());
    // The takeover must come within 2 × 800 + 300 + 500 = 2400 ms of the death.
    QVERIFY2(sinceDeath.elapsed() < 2 * leaseMs + progressMs + 500,
             qPrintable(QString::number(sinceDeath.elapsed())));
    // The member of the dead node leaves the room.
    QVERIFY(
        !bob->waitFor([](const QJsonObject &o) { return isAction(o, 211) && memberCount(o) == 1; },
                      10000, from)
             .isEmpty());

    // and comes back through the other node with its token.
    auto again = join(m_b, QStringLiteral("r"), QStringLiteral("1"), token);
    QVERIFY(again);
    again->sendRequest(208, "1");
    QCOMPARE(again->waitForAction(208).value("song_info").toObject().value("songhash"), "long");
}

// Redis goes down while a member is connected. Then Redis comes back empty, and the room must
// reappear from the node that held it.
void TestRoomCluster::nodesRecoverWhenRedisReturns()
{
    auto ann = join(m_a, QStringLiteral("r"), QStringLiteral("1"));
    QVERIFY(ann);
    ann->sendRequest(205, "1", songParams("kept", "Kept", "3:00"));
    QVERIFY(!ann->waitForAction(209).isEmpty());

    m_redis.stop();
    // Each try opens a new connection to node b and waits up to 2 s for an error frame with the
    // unavailable message.
    const auto refused = [this] {
        RoomPeer peer;
        peer.open(m_b.memberUrl(QStringLiteral("r"), QStringLiteral("2")));
        return peer.waitFor(isError, 2000).value("message")
            == QStringLiteral("房间服务暂时不可用，请稍后再试");
    };
    // Retried for up to 10 s, because the nodes need time to notice that Redis is gone.
    QTRY_VERIFY_WITH_TIMEOUT(refused(), 10000);
    // Connected members are still served from the node's last state.
    const int from = static_cast<int>(ann->received.size());
    ann->sendRequest(208, "1");
    QCOMPARE(ann->waitForAction(208, 5000, from).value("song_info").toObject().value("songhash"),
             "kept");

    QVERIFY(m_redis.start());
    std::unique_ptr<RoomPeer> bob;
    // The assignment inside the condition keeps the join that succeeded. Retried for up to 20 s
    // while the nodes reconnect to Redis.
    QTRY_VERIFY_WITH_TIMEOUT((bob = join(m_b, QStringLiteral("r"), QStringLiteral("2"))), 20000);
    // Redis started empty: the room came back from the node that held it.
    bob->sendRequest(208, "2");
    QCOMPARE(bob->waitForAction(208).value("song_info").toObject().value("songhash"), "kept");
    // Node a's member sees the new member, so node a is back in step with the room.
    QVERIFY(
        !ann->waitFor([](const QJsonObject &o) { return isAction(o, 211) && memberCount(o) == 2; },
                      5000, from)
             .isEmpty());
}

// The program's client gets both node addresses, joins through node a and loses it. It must come
// back through node b without errors, notices, duplicate messages or a restarted song.
void TestRoomCluster::membersOfAKilledNodeRejoinThroughTheOther()
{
    // The program's client, given both nodes' addresses.
    qputenv("MIRELO_ROOM_SERVER", (m_a.address() + "," + m_b.address()).toUtf8());
    ServiceSettings::reload();
    RecordingPlayer player;
    FakeAccount account;
    WebSocketClient ann(nullptr, nullptr);
    ann.setTogetherPlayer(&player);
    ann.setTogetherAccount(&account);
    ann.setUrl(QStringLiteral("r"), QStringLiteral("1"));
    QTRY_VERIFY(ann.isConnected());
    // Index 0 is the first listed address, node a.
    QCOMPARE(ann.addressIndex(), 0);
    auto bob = join(m_b, QStringLiteral("r"), QStringLiteral("2"));
    QVERIFY(bob);
    ann.addSongToTogether("歌", "long", "歌手", "专辑", "10:00", "");
    // Waits until the added song actually plays.
    QTRY_VERIFY(player.calls.contains("play long"));
    ann.sendChatMessage("hello");
    QVERIFY(!bob->waitFor([](const QJsonObject &o) { return isAction(o, 301); }).isEmpty());

    QElapsedTimer sinceDeath;
    // -1 means no loss of connection has been seen yet.
    qint64 lostAfter = -1;
    connect(&ann, &WebSocketClient::connectionStateChanged, this,
            [&](WebSocketClient::ConnectionState state) {
                // Records only the first Reconnecting, the moment the loss was noticed.
                if (state == WebSocketClient::Reconnecting && lostAfter < 0)
                    lostAfter = sinceDeath.elapsed();
            });
    QSignalSpy notice(&ann, &WebSocketClient::serverNotice);
    QSignalSpy fail(&ann, &WebSocketClient::connectFail);
    const int from = static_cast<int>(bob->received.size());
    // Cleared so the player checks below see only calls made after the kill.
    player.calls.clear();
    m_a.process()->kill();
    sinceDeath.start();
    QVERIFY(m_a.process()->waitForFinished(3000));

    // Back through the other node after the first wait of the back-off, in
    // the seat its token holds: the room sees the same two members.
    QTRY_VERIFY(lostAfter >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(ann.isConnected(), 5000);
    // At least 500 ms passed between noticing the loss and being connected again.
    QVERIFY2(sinceDeath.elapsed() - lostAfter >= 500, qPrintable(QString::number(lostAfter)));
    // Index 1 is node b, the second listed address.
    QCOMPARE(ann.addressIndex(), 1);
    const QJsonObject members = bob->waitFor(
        [](const QJsonObject &o) { return isAction(o, 211) && memberCount(o) == 2; }, 5000, from);
    QVERIFY(!members.isEmpty());
    // Bob got no error frame after the kill.
    QVERIFY(bob->count(isError, from) == 0);
    // What the user saw stayed, and the song was never stopped or started again.
    const QVariantList shown = ann.messages();
    // The chat line appears exactly once, so reconnecting neither dropped nor repeated it.
    QCOMPARE(std::count_if(shown.cbegin(), shown.cend(),
                           [](const QVariant &line) {
                               return line.toMap().value("message") == QStringLiteral("hello");
                           }),
             1);
    QCOMPARE(notice.size(), 0);
    QCOMPARE(fail.size(), 0);
    QVERIFY(!player.calls.contains("pause"));
    QVERIFY(!player.calls.contains("play long"));
    QCOMPARE(ann.currentSongHash(), "long");
    // Still one member to the room after the dead node's members are cleared away.
    QTest::qWait(3 * leaseMs);
    QVERIFY(ann.isConnected());
    bob->sendRequest(212, "2");
    QCOMPARE(memberCount(bob->waitForAction(212, 5000, from)), 2);
}

QTEST_MAIN(TestRoomCluster)
#include "tst_roomcluster.moc"
