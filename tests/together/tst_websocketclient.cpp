// The room client against a scripted server: connection lifecycle, keep-alive,
// the lengths the room lacks and the rejoin token.
#include "roomclienttestcase.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using State = WebSocketClient::ConnectionState;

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
    void serverCloseEndsTogetherMode();
    void leavingSendsNoNotice();
    void reconnectStopsAfterTenAttempts();
    void heartbeatAndSilenceLimit();
    void reportsLengthTheRoomLacks_data();
    void reportsLengthTheRoomLacks();
    void rejoinTokenIsPresentedOnReconnect();
};

void TestWebSocketClient::joinBuildsRoomUrlAndSyncs()
{
    QSignalSpy roomid(m_client.get(), &WebSocketClient::roomidChanged);
    QSignalSpy url(m_client.get(), &WebSocketClient::urlChanged);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    QSignalSpy status(m_client.get(), &WebSocketClient::connectionStatusChanged);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    QCOMPARE(m_client->url(), m_server->address() + "/ws");

    m_client->setUrl("8", "1001");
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

    QTRY_COMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(1).at(0).value<State>(), WebSocketClient::Connected);
    QVERIFY(m_client->isConnected());
    QCOMPARE(log.last().at(0).toString(), "WebSocket 连接成功");
    QCOMPARE(m_player.calls, QStringList({ "type 1" }));

    QTRY_COMPARE(m_server->received().size(), 3);
    QCOMPARE(m_server->received(),
             QStringList({ R"({"action":208,"userid":"1001"})", R"({"action":212,"userid":"1001"})",
                           R"({"action":200,"userid":"1001"})" }));
}

void TestWebSocketClient::queryValuesAreEncoded()
{
    m_account.nick = QStringLiteral("小明 & co=1");
    connectClient(QStringLiteral("房间#1"), QStringLiteral("u+1"));
    const QUrlQuery query(m_server->requestUrls().constLast());
    QCOMPARE(query.queryItemValue("nickname", QUrl::FullyDecoded), QStringLiteral("小明 & co=1"));
    QCOMPARE(query.queryItemValue("roomid", QUrl::FullyDecoded), QStringLiteral("房间#1"));
    QCOMPARE(query.queryItemValue("userid", QUrl::FullyDecoded), QStringLiteral("u+1"));
}

void TestWebSocketClient::notLoggedInSendsEmptyNameAndAvatar()
{
    m_account.loggedIn = false;
    m_client->setUrl("8", "1001");
    QVERIFY(m_client->url().endsWith("/ws?userid=1001&roomid=8&nickname=&avatar="));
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
    QCOMPARE(state.size(), 0);
    QCOMPARE(m_server->requestUrls().size(), 1);
    QVERIFY(m_client->isConnected());
}

void TestWebSocketClient::anotherRoomLeavesTheOldOneQuietly()
{
    connectClient();
    m_server->send(QJsonObject {
        { "action", 301 }, { "data", QJsonObject { { "userid", "2" }, { "message", "x" } } } });
    QTRY_COMPARE(m_client->messages().size(), 1);
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);

    m_client->setUrl("9", "1001");
    QCOMPARE(m_client->messages().size(), 0);
    QVERIFY(log.contains(QVariantList { "已断开服务器连接" }));
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0" }));
    QTRY_VERIFY(m_client->isConnected());
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0", "type 1" }));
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
    m_server->setHoldHandshakes(true);
    m_client->setUrl("8", "1001");
    QCOMPARE(m_client->connectionState(), WebSocketClient::Connecting);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    m_client->connectToServer();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).at(0).toString(), "WebSocket 正在连接或已连接，无需重复连接");
    QCOMPARE(state.size(), 0);
    // The heartbeat only runs once connected.
    m_client->setHeartbeatInterval(5);
    // Longer than the heartbeat's period: only time shows it does not beat.
    QTest::qWait(5500);
    QCOMPARE(m_server->countHeartbeats(), 0);
}

void TestWebSocketClient::serverCloseEndsTogetherMode()
{
    connectClient();
    m_client->sendChatMessage("pending line");
    QCOMPARE(m_client->messages().size(), 1);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    QSignalSpy status(m_client.get(), &WebSocketClient::connectionStatusChanged);
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy messages(m_client.get(), &WebSocketClient::messagesUpdated);

    m_server->closeNewest();
    QTRY_COMPARE(fail.size(), 1);
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.at(0).at(0).value<State>(), WebSocketClient::Disconnected);
    QCOMPARE(status.at(0).at(0).toBool(), false);
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.at(0), QVariantList({ "连接已断开，请重新加入房间", "error" }));
    QVERIFY(m_client->messages().isEmpty());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "pause", "type 0" }));
    // The pending send timer went with the connection: the line never turns
    // "failed" later (only time can show it).
    QTest::qWait(100);
    QCOMPARE(messages.size(), 1);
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

void TestWebSocketClient::reconnectStopsAfterTenAttempts()
{
    // Nothing listens on the port any more: every attempt fails.
    m_server.reset();
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(QMetaObject::invokeMethod(m_client.get(), "tryReconnect"));
        QCOMPARE(m_client->connectionState(), WebSocketClient::Connecting);
        QCOMPARE(state.at(state.size() - 2).at(0).value<State>(), WebSocketClient::Reconnecting);
        QVERIFY(log.contains(QVariantList { QStringLiteral("第 %1/10 次重连...").arg(i) }));
    }
    QCOMPARE(fail.size(), 0);
    const qsizetype states = state.size();
    QVERIFY(QMetaObject::invokeMethod(m_client.get(), "tryReconnect"));
    QCOMPARE(log.last().at(0).toString(), "达到最大重连次数，停止重连");
    QCOMPARE(fail.size(), 1);
    QCOMPARE(state.size(), states);
    QCOMPARE(m_client->connectionState(), WebSocketClient::Connecting);
    // The tenth attempt's failure then ends in the ordinary disconnection.
    QTRY_COMPARE(m_client->connectionState(), WebSocketClient::Disconnected);
    QCOMPARE(fail.size(), 2);
}

void TestWebSocketClient::heartbeatAndSilenceLimit()
{
    connectClient();
    m_client->setHeartbeatInterval(2);
    QCOMPARE(m_client->heartbeatInterval(), 5);
    QSignalSpy log(m_client.get(), &WebSocketClient::logMessage);

    // No frame from the server yet: the silence check is not armed, however long it stays quiet.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->countHeartbeats(), 6, 32000);
    QVERIFY(m_client->isConnected());
    const QJsonObject beat = m_server->receivedObjects().constLast();
    QCOMPARE(beat.keys(), QStringList({ "timestamp", "type" }));
    QVERIFY(qAbs(beat.value("timestamp").toDouble() - QDateTime::currentMSecsSinceEpoch()) < 10000);

    // One frame arms it; five periods (25 s) of silence after it close the connection.
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    m_server->send(QJsonObject { { "type", "heartbeat" } });
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(fail.size(), 1, 30000);
    QVERIFY2(clock.elapsed() >= 24500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(log.contains(QVariantList { "心跳超时 (25s 无响应)，主动断开连接" }));
    QCOMPARE(m_client->connectionState(), WebSocketClient::Disconnected);
}

void TestWebSocketClient::reportsLengthTheRoomLacks_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("reported");
    QTest::addRow("empty") << "" << true;
    QTest::addRow("zero") << "00:00" << true;
    QTest::addRow("known") << "3:20" << false;
}

void TestWebSocketClient::reportsLengthTheRoomLacks()
{
    QFETCH(QString, duration);
    QFETCH(bool, reported);
    connectClient();
    m_client->setHeartbeatInterval(5);
    m_player.localDurationMs = 200500;
    m_server->send(QJsonObject {
        { "action", 209 },
        { "data",
          QJsonObject { { "songhash", "h1" }, { "duration", duration }, { "is_playing", 1 } } } });
    QTRY_COMPARE(m_client->currentSongHash(), "h1");
    // With the next heartbeat, once.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->countHeartbeats(), 1, 7000);
    const QString report = R"({"action":200,"params":{"duration_seconds":200,"songhash":"h1"},)"
                           R"("userid":"1001"})";
    if (reported)
        expectSent(report);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->countHeartbeats(), 2, 7000);
    QCOMPARE(m_server->received().count(report), reported ? 1 : 0);
}

void TestWebSocketClient::rejoinTokenIsPresentedOnReconnect()
{
    connectClient();
    QVERIFY(!m_server->requestUrls().constLast().query().contains("rejoin_token"));
    m_server->send(QJsonObject {
        { "action", 211 }, { "client_list", QJsonArray() }, { "rejoin_token", "t0k3n" } });
    m_server->closeNewest();
    QTRY_COMPARE(m_client->connectionState(), WebSocketClient::Disconnected);

    // Joining the same room again: the server may not have noticed the old connection end.
    m_client->setUrl("8", "1001");
    QTRY_COMPARE(m_server->requestUrls().size(), 2);
    QCOMPARE(QUrlQuery(m_server->requestUrls().at(1)).queryItemValue("rejoin_token"), "t0k3n");
    QVERIFY(!m_client->url().contains("t0k3n"));
    // Another room starts without it.
    m_client->setUrl("9", "1001");
    QTRY_COMPARE(m_server->requestUrls().size(), 3);
    QVERIFY(!m_server->requestUrls().at(2).query().contains("rejoin_token"));
}

QTEST_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
