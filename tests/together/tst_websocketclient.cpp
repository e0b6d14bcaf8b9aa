// The room client against a scripted server: connection lifecycle, keep-alive,
// rejoining through the next address, the lengths the room lacks and the
// rejoin token.
#include "core/servicesettings.h"
#include "roomclienttestcase.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using State = WebSocketClient::ConnectionState;

// Slots rely on m_client, m_server, m_player and m_account and on the helpers connectClient,
// expectSent and fastUnitMs, all inherited from RoomClientTestCase.
class TestWebSocketClient : public RoomClientTestCase
{
    Q_OBJECT

private slots:
    void joinBuildsRoomUrlAndSyncs();
    void queryValuesAreEncoded();
    void notLoggedInSendsEmptyNameAndAvatar();
    void sameUrlWhileConnectedDoesNothing();
    void anotherRoomLeavesTheOldOneQuietly();
    void connectWhileConnectingOnlyLogs();
    void serverRefusalEndsTogetherMode();
    void droppedConnectionRejoinsOnTheNextAddress_data();
    void droppedConnectionRejoinsOnTheNextAddress();
    void rejoinBacksOffAndGivesUpAfterTenTries();
    void leavingSendsNoNotice();
    void heartbeatAndSilenceLimit();
    void reportsLengthTheRoomLacks_data();
    void reportsLengthTheRoomLacks();
    void rejoinTokenIsPresentedOnReconnect();
};

void TestWebSocketClient::joinBuildsRoomUrlAndSyncs()
{
    // The spies are attached before setUrl because roomid, url, the Connecting state and the first
    // log line are emitted during the call itself. Only the Connected transition needs QTRY.
    QSignalSpy roomid(m_client.get(), &WebSocketClient::roomidChanged);
    QSignalSpy url(m_client.get(), &WebSocketClient::urlChanged);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    QSignalSpy status(m_client.get(), &WebSocketClient::connectionStatusChanged);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    // Before a room is set, the url is the bare /ws endpoint with no query.
    QCOMPARE(m_client->url(), m_server->address() + "/ws");

    m_client->setUrl("8", "1001");
    // The query order is userid, roomid, nickname, avatar. Nickname and avatar come from the
    // fixture's account.
    const QString expected = m_server->address()
        + "/ws?userid=1001&roomid=8&nickname=Ann&avatar=https://img.example/a.jpg";
    QCOMPARE(roomid.size(), 1);
    QCOMPARE(m_client->roomid(), "8");
    QCOMPARE(url.size(), 1);
    QCOMPARE(url.at(0).at(0).toString(), expected);
    QCOMPARE(m_client->url(), expected);
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.at(0).at(0).value<State>(), WebSocketClient::Connecting);
    QCOMPARE(log.at(0).at(0).toString(), "正在连接服务器: " + expected);

    // connectionStatusChanged fires once, with true, when the handshake completes. By then the
    // state spy holds Connecting followed by Connected.
    QTRY_COMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(1).at(0).value<State>(), WebSocketClient::Connected);
    QVERIFY(m_client->isConnected());
    QCOMPARE(log.last().at(0).toString(), "WebSocket 连接成功");
    // Joining switches the player to type 1. The leave tests below expect pause followed by type
    // 0.
    QCOMPARE(m_player.calls, QStringList({ "type 1" }));

    // Then a heartbeat, whose answer gives a first reading of the server's clock.
    QTRY_COMPARE(m_server->received().size(), 4);
    // The first three frames are actions 208, 212 and 200, in that order, each carrying only the
    // user id. mid(0, 3) keeps the heartbeat out of the exact comparison.
    QCOMPARE(m_server->received().mid(0, 3),
             QStringList({ R"({"action":208,"userid":"1001"})", R"({"action":212,"userid":"1001"})",
                           R"({"action":200,"userid":"1001"})" }));
    QCOMPARE(m_server->countHeartbeats(), 1);
}

void TestWebSocketClient::queryValuesAreEncoded()
{
    // The nick, room and user id contain a space, &, =, # and +. Sent raw, each of these would
    // split or cut the query.
    m_account.nick = QStringLiteral("小明 & co=1");
    connectClient(QStringLiteral("房间#1"), QStringLiteral("u+1"));
    const QUrlQuery query(m_server->requestUrls().constLast());
    // Values are read from the URL the server received and fully decoded, so they must come back
    // unchanged.
    QCOMPARE(query.queryItemValue("nickname", QUrl::FullyDecoded), QStringLiteral("小明 & co=1"));
    QCOMPARE(query.queryItemValue("roomid", QUrl::FullyDecoded), QStringLiteral("房间#1"));
    QCOMPARE(query.queryItemValue("userid", QUrl::FullyDecoded), QStringLiteral("u+1"));
}

void TestWebSocketClient::notLoggedInSendsEmptyNameAndAvatar()
{
    // With loggedIn false, the nickname and avatar keys stay in the query with empty values rather
    // than being dropped.
    m_account.loggedIn = false;
    m_client->setUrl("8", "1001");
    QVERIFY(m_client->url().endsWith("/ws?userid=1001&roomid=8&nickname=&avatar="));
    // The URL is checked as the server received it during the handshake, not only as the client
    // stores it.
    QTRY_COMPARE(m_server->requestUrls().size(), 1);
    QVERIFY(m_server->requestUrls().at(0).query().endsWith("nickname=&avatar="));
}

void TestWebSocketClient::sameUrlWhileConnectedDoesNothing()
{
    connectClient();
    QSignalSpy url(m_client.get(), &WebSocketClient::urlChanged);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    m_client->setUrl("8", "1001");
    // A reconnection would begin during the call.
    QCOMPARE(url.size(), 0);
    // No QTRY is needed: with no state change during the call, none can follow from it.
    QCOMPARE(state.size(), 0);
    // There is still one handshake in total, the one made by connectClient.
    QCOMPARE(m_server->requestUrls().size(), 1);
    QVERIFY(m_client->isConnected());
}

void TestWebSocketClient::anotherRoomLeavesTheOldOneQuietly()
{
    connectClient();
    // Action 301 with a userid and a message adds one line to messages(), so the clearing below
    // has something to remove.
    m_server->send(QJsonObject {
        { "action", 301 }, { "data", QJsonObject { { "userid", "2" }, { "message", "x" } } } });
    QTRY_COMPARE(m_client->messages().size(), 1);
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);

    m_client->setUrl("9", "1001");
    // The chat is cleared synchronously inside setUrl, before the new connection opens.
    QCOMPARE(m_client->messages().size(), 0);
    QVERIFY(log.contains(QVariantList { "已断开服务器连接" }));
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0" }));
    QTRY_VERIFY(m_client->isConnected());
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0", "type 1" }));
    // openConnections returning to 1 shows that the old socket was closed on the server side, not
    // kept alongside the new one.
    QTRY_COMPARE(m_server->openConnections(), 1);
    QCOMPARE(m_server->requestUrls().size(), 2);
    QVERIFY(m_server->requestUrls().at(1).query().contains("roomid=9"));
    // A late notice of the old connection has no event to wait on.
    QTest::qWait(200);
    QCOMPARE(notice.size(), 0);
    QCOMPARE(fail.size(), 0);
}

void TestWebSocketClient::connectWhileConnectingOnlyLogs()
{
    // Held handshakes keep the client in Connecting, so connectToServer takes its
    // already-connecting branch.
    m_server->setHoldHandshakes(true);
    m_client->setUrl("8", "1001");
    QCOMPARE(m_client->connectionState(), WebSocketClient::Connecting);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    m_client->connectToServer();
    // The only effect is one log line: no state change and no second request.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).at(0).toString(), "WebSocket 正在连接或已连接，无需重复连接");
    QCOMPARE(state.size(), 0);
    // The heartbeat only runs once connected.
    m_client->setTimeUnitMs(fastUnitMs);
    // Setting the interval while Connecting must not start the timer by itself.
    m_client->setHeartbeatInterval(5);
    // Three heartbeat periods: only time shows it does not beat.
    QTest::qWait(15 * fastUnitMs);
    // At five units per period, a running timer would have sent at least two beats in 15 units.
    QCOMPARE(m_server->countHeartbeats(), 0);
}

// CloseCodePolicyViolated is handled as a refusal: Disconnected at once, one notice and one
// connectFail, the chat cleared, playback paused and no rejoin.
void TestWebSocketClient::serverRefusalEndsTogetherMode()
{
    connectClient();
    // The unsent line gives the timeline one entry and arms a send timer. The checks below show
    // that this timer never fires.
    m_client->sendChatMessage("pending line");
    QCOMPARE(m_client->messages().size(), 1);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    QSignalSpy status(m_client.get(), &WebSocketClient::connectionStatusChanged);
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy messages(m_client.get(), &WebSocketClient::messagesUpdated);

    // Closed on purpose by the server: no attempt to come back.
    m_server->closeNewest(QWebSocketProtocol::CloseCodePolicyViolated);
    QTRY_COMPARE(fail.size(), 1);
    // There is exactly one state change, straight to Disconnected, with no Reconnecting before it.
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.at(0).at(0).value<State>(), WebSocketClient::Disconnected);
    QCOMPARE(status.at(0).at(0).toBool(), false);
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.at(0), QVariantList({ "连接已断开，请重新加入房间", "error" }));
    QVERIFY(m_client->messages().isEmpty());
    // One messagesUpdated comes from the clearing. A second one later would mean the pending line
    // had been marked failed.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0" }));
    // Still one request: no rejoin attempt was made.
    QCOMPARE(m_server->requestUrls().size(), 1);
    // The pending send timer went with the connection: the line never turns
    // "failed" later (only time can show it).
    QTest::qWait(100);
    QCOMPARE(messages.size(), 1);
}

void TestWebSocketClient::droppedConnectionRejoinsOnTheNextAddress_data()
{
    // Two ways to lose the link: the server closes it normally, or the server goes silent and the
    // client ends the connection itself.
    QTest::addColumn<bool>("abort");
    QTest::addRow("closed by the server") << false;
    QTest::addRow("silence") << true;
}

void TestWebSocketClient::droppedConnectionRejoinsOnTheNextAddress()
{
    QFETCH(bool, abort);
    ScriptedRoomServer other;
    // The two addresses are separated by a comma and a space, so the setting must be trimmed. The
    // client starts on index 0, and the rejoin must reach other at index 1.
    qputenv("MIRELO_ROOM_SERVER", (m_server->address() + ", " + other.address()).toUtf8());
    ServiceSettings::reload();
    m_client->setTimeUnitMs(fastUnitMs);
    connectClient();
    // Action 211 hands out the rejoin token, which the next request URL must carry.
    m_server->send(QJsonObject {
        { "action", 211 }, { "client_list", QJsonArray() }, { "rejoin_token", "t0k3n" } });
    m_server->send(QJsonObject {
        { "action", 301 }, { "data", QJsonObject { { "userid", "2" }, { "message", "hi" } } } });
    QTRY_COMPARE(m_client->messages().size(), 1);
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    // What the room page showed: the first change of the timeline after the drop.
    QList<QVariantList> shown;
    // A snapshot of messages() is stored on every update. This captures the interim timeline,
    // which the rejoin later restores.
    connect(m_client.get(), &WebSocketClient::messagesUpdated, this,
            [&] { shown.append(m_client->messages()); });

    QElapsedTimer clock;
    qint64 lostAfter = -1;
    // Only the first Reconnecting transition is stored, measured from clock.start().
    connect(m_client.get(), &WebSocketClient::connectionStateChanged, this,
            [&](WebSocketClient::ConnectionState now) {
                if (now == WebSocketClient::Reconnecting && lostAfter < 0)
                    lostAfter = clock.elapsed();
            });
    clock.start();
    if (abort) {
        // A server that stops answering: five heartbeat periods of silence end the connection.
        m_client->setHeartbeatInterval(5);
        m_server->send(QJsonObject { { "type", "heartbeat" } });
    } else {
        m_server->closeNewest();
    }
    QTRY_VERIFY(lostAfter >= 0);
    if (abort) {
        QVERIFY2(lostAfter >= 24 * fastUnitMs, qPrintable(QString::number(lostAfter)));
        QVERIFY(log.contains(QVariantList { "心跳超时 (25s 无响应)，主动断开连接" }));
    }
    // Chat and queue stay, with a line saying what goes on; the song plays on.
    QCOMPARE(shown.value(0).value(0).toMap().value("message"), "hi");
    // The status line is appended after the existing chat and tagged with type action.
    QCOMPARE(shown.value(0).value(1).toMap().value("message"), "重新连接中…");
    QCOMPARE(shown.value(0).value(1).toMap().value("type"), "action");
    QVERIFY(!m_player.calls.contains("pause"));

    // The same room on the next address, with the token that takes over the old seat.
    QTRY_COMPARE(other.requestUrls().size(), 1);
    const QUrlQuery query(other.requestUrls().at(0));
    // Default decoding is enough because the token, room and user id are plain ASCII here.
    QCOMPARE(query.queryItemValue("rejoin_token"), "t0k3n");
    QCOMPARE(query.queryItemValue("roomid"), "8");
    QCOMPARE(query.queryItemValue("userid"), "1001");
    QTRY_VERIFY(m_client->isConnected());
    // addressIndex 1 confirms that the rejoin moved to the second entry of the setting.
    QCOMPARE(m_client->addressIndex(), 1);
    QVERIFY(m_client->url().startsWith(other.address() + "/ws?"));
    // The status line is removed again once connected, leaving only the original chat line.
    QCOMPARE(m_client->messages().size(), 1);
    QCOMPARE(m_client->messages().at(0).toMap().value("message"), "hi");
    QVERIFY(!m_player.calls.contains("pause"));
    QVERIFY(!m_player.calls.contains("type 0"));
    QCOMPARE(notice.size(), 0);
    QCOMPARE(fail.size(), 0);
    QCOMPARE(state.last().at(0).value<State>(), WebSocketClient::Connected);
    // No state in between tells the main window to show a fresh connection attempt.
    for (const QVariantList &change : std::as_const(state))
        QVERIFY(change.at(0).value<State>() != WebSocketClient::Connecting);
    // The room is asked again for its state.
    QTRY_COMPARE(other.countAction(208), 1);
}

void TestWebSocketClient::leavingSendsNoNotice()
{
    connectClient();
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy status(m_client.get(), &WebSocketClient::connectionStatusChanged);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    QVERIFY(m_client->autoReconnect());
    m_client->disconnectFromServer();
    QCOMPARE(m_client->connectionState(), WebSocketClient::Disconnected);
    QCOMPARE(status.size(), 1);
    QCOMPARE(log.last().at(0).toString(), "已断开服务器连接");
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0" }));
    QVERIFY(!m_client->autoReconnect());
    QTRY_COMPARE(m_server->openConnections(), 0);
    // A late notice of the closed connection has no event to wait on.
    QTest::qWait(200);
    QCOMPARE(notice.size(), 0);
    QCOMPARE(fail.size(), 0);
}

void TestWebSocketClient::rejoinBacksOffAndGivesUpAfterTenTries()
{
    // A server binds a port and then goes out of scope, so connections to that port are refused.
    quint16 deadPort = 0;
    {
        ScriptedRoomServer gone;
        deadPort = gone.port();
    }
    const QString dead = QStringLiteral("ws://127.0.0.1:%1").arg(deadPort);
    // The first address is live and the second is dead. Rejoining starts at the next address, so
    // odd-numbered tries go to dead and even-numbered tries go to first.
    qputenv("MIRELO_ROOM_SERVER", (m_server->address() + "," + dead).toUtf8());
    ServiceSettings::reload();
    m_client->setTimeUnitMs(fastUnitMs);
    connectClient();
    m_server->send(QJsonObject {
        { "action", 301 }, { "data", QJsonObject { { "userid", "2" }, { "message", "hi" } } } });
    QTRY_COMPARE(m_client->messages().size(), 1);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QList<qint64> tries;
    QStringList tryLines;
    QElapsedTimer clock;
    // Only lines starting with the try prefix are rejoin attempts. Their times and texts are kept
    // for the schedule and address checks.
    connect(m_client.get(), &WebSocketClient::logMessage, this, [&](const QString &line) {
        if (!line.startsWith(QStringLiteral("第 ")))
            return;
        tries.append(clock.elapsed());
        tryLines.append(line);
    });
    const QString first = m_server->address();

    // Nothing listens on either address any more: every try fails.
    clock.start();
    // Destroying the live server drops the connection and starts the rejoin sequence. The clock
    // starts just before, so try times count from the drop.
    m_server.reset();
    // The 10 s timeout covers the whole back-off: 1+2+4+8+16×6 = 111 half-units, which is 55.5
    // units.
    QTRY_COMPARE_WITH_TIMEOUT(fail.size(), 1, 10000);
    QCOMPARE(tries.size(), 10);
    QCOMPARE(log.last().at(0).toString(), "WebSocket 连接断开");
    QVERIFY(log.contains(QVariantList { "达到最大重连次数，停止重连" }));
    // Half a unit doubling to eight units between tries.
    const QList<int> halfUnits { 1, 2, 4, 8, 16, 16, 16, 16, 16, 16 };
    qint64 waited = 0;
    for (int i = 0; i < 10; ++i) {
        // waited is the cumulative minimum. For example, try 3 cannot come before (1+2+4)/2 = 3.5
        // units after the drop.
        waited += halfUnits.at(i) * fastUnitMs / 2;
        QVERIFY2(tries.at(i) >= waited,
                 qPrintable(QStringLiteral("try %1 at %2 ms").arg(i + 1).arg(tries.at(i))));
        // Each gap must also cover its own delay, so an early try after a late one still fails.
        if (i > 0)
            QVERIFY(tries.at(i) - tries.at(i - 1) >= halfUnits.at(i) * fastUnitMs / 2);
        // The addresses of the setting in turn, beginning with the next one.
        const QString expected
            = QStringLiteral("第 %1/10 次重连: %2/ws?").arg(i + 1).arg(i % 2 == 0 ? dead : first);
        QVERIFY2(tryLines.at(i).startsWith(expected), qPrintable(tryLines.at(i)));
    }
    // Only now the notices of a lost connection, once.
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.at(0), QVariantList({ "连接已断开，请重新加入房间", "error" }));
    QCOMPARE(m_client->connectionState(), WebSocketClient::Disconnected);
    QVERIFY(m_client->messages().isEmpty());
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0" }));
}

void TestWebSocketClient::heartbeatAndSilenceLimit()
{
    m_client->setTimeUnitMs(fastUnitMs);
    connectClient();
    // A requested interval below 5 is raised to 5, as the next line checks.
    m_client->setHeartbeatInterval(2);
    QCOMPARE(m_client->heartbeatInterval(), 5);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);

    // No frame from the server yet: the silence check is not armed, however long it stays quiet.
    QElapsedTimer beats;
    beats.start();
    // Six beats at five units each need about 30 units; one unit of slack is allowed. The
    // connection must survive all that silence, because the check is not yet armed.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->countHeartbeats(), 6, 6 * 5 * fastUnitMs + 2000);
    QVERIFY2(beats.elapsed() >= 6 * 5 * fastUnitMs - fastUnitMs,
             qPrintable(QString::number(beats.elapsed())));
    QVERIFY(m_client->isConnected());
    const QJsonObject beat = m_server->receivedObjects().constLast();
    // A heartbeat frame carries exactly the keys timestamp and type. The timestamp is milliseconds
    // since the epoch, checked within 10 s of the test's own clock.
    QCOMPARE(beat.keys(), QStringList({ "timestamp", "type" }));
    QVERIFY(qAbs(beat.value("timestamp").toDouble() - QDateTime::currentMSecsSinceEpoch()) < 10000);

    // One frame arms it; five periods (25 units) of silence after it end the connection.
    QElapsedTimer clock;
    qint64 lostAfter = -1;
    connect(m_client.get(), &WebSocketClient::connectionStateChanged, this,
            [&](WebSocketClient::ConnectionState now) {
                if (now == WebSocketClient::Reconnecting && lostAfter < 0)
                    lostAfter = clock.elapsed();
            });
    m_server->send(QJsonObject { { "type", "heartbeat" } });
    // The clock starts after the frame is sent, so lostAfter can fall slightly short of 25 units.
    // The check allows half a unit.
    clock.start();
    QTRY_VERIFY(lostAfter >= 0);
    QVERIFY2(lostAfter >= 25 * fastUnitMs - fastUnitMs / 2, qPrintable(QString::number(lostAfter)));
    QVERIFY(log.contains(QVariantList { "心跳超时 (25s 无响应)，主动断开连接" }));
    // Then it comes back to the same server, the only one there is.
    QTRY_COMPARE(m_server->requestUrls().size(), 2);
    QTRY_VERIFY(m_client->isConnected());
}

void TestWebSocketClient::reportsLengthTheRoomLacks_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("reported");
    // An empty string and 00:00 both count as an unknown length. 3:20 counts as known.
    QTest::addRow("empty") << "" << true;
    QTest::addRow("zero") << "00:00" << true;
    QTest::addRow("known") << "3:20" << false;
}

void TestWebSocketClient::reportsLengthTheRoomLacks()
{
    QFETCH(QString, duration);
    QFETCH(bool, reported);
    m_client->setTimeUnitMs(fastUnitMs);
    connectClient();
    m_client->setHeartbeatInterval(5);
    // 200500 ms is reported as 200 seconds: the half second is dropped, not rounded up.
    m_player.localDurationMs = 200500;
    // Action 209 sets the current song: hash h1, the duration under test, and playing.
    m_server->send(QJsonObject {
        { "action", 209 },
        { "data",
          QJsonObject { { "songhash", "h1" }, { "duration", duration }, { "is_playing", 1 } } } });
    QTRY_COMPARE(m_client->currentSongHash(), "h1");
    // With the next heartbeat, once.
    QTRY_COMPARE(m_server->countHeartbeats(), 1);
    // The report is action 200 with duration_seconds and songhash, with keys serialized in sorted
    // order.
    const QString report = R"({"action":200,"params":{"duration_seconds":200,"songhash":"h1"},)"
                           R"("userid":"1001"})";
    if (reported)
        expectSent(report);
    // A second heartbeat gives a later slot in which a repeated report would show up. The count
    // must stay at one, or at zero when the length is known.
    QTRY_COMPARE(m_server->countHeartbeats(), 2);
    QCOMPARE(m_server->received().count(report), reported ? 1 : 0);
}

void TestWebSocketClient::rejoinTokenIsPresentedOnReconnect()
{
    connectClient();
    QVERIFY(!m_server->requestUrls().constLast().query().contains("rejoin_token"));
    m_server->send(QJsonObject {
        { "action", 211 }, { "client_list", QJsonArray() }, { "rejoin_token", "t0k3n" } });
    // A policy close means no automatic rejoin. The client ends in Disconnected while still
    // holding the token.
    m_server->closeNewest(QWebSocketProtocol::CloseCodePolicyViolated);
    QTRY_COMPARE(m_client->connectionState(), WebSocketClient::Disconnected);

    // Joining the same room again: the server may not have noticed the old connection end.
    m_client->setUrl("8", "1001");
    QTRY_COMPARE(m_server->requestUrls().size(), 2);
    // The token goes into the request that reaches the server.
    QCOMPARE(QUrlQuery(m_server->requestUrls().at(1)).queryItemValue("rejoin_token"), "t0k3n");
    // The token stays out of the url() property.
    QVERIFY(!m_client->url().contains("t0k3n"));
    // Another room starts without it.
    m_client->setUrl("9", "1001");
    QTRY_COMPARE(m_server->requestUrls().size(), 3);
    QVERIFY(!m_server->requestUrls().at(2).query().contains("rejoin_token"));
}

QTEST_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
