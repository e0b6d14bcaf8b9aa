// The room client against a scripted server: connection lifecycle, keep-alive,
// request envelopes, dispatch, error answers and the add-song flow.
#include "app/servicesettings.h"
#include "recordingplayer.h"
#include "scriptedroomserver.h"
#include "together/websocketclient.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using State = WebSocketClient::ConnectionState;

class TestWebSocketClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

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
    void requestEnvelopes_data();
    void requestEnvelopes();
    void nothingIsSentWhileDisconnected();
    void dispatchesByCode();
    void errorAnswers_data();
    void errorAnswers();
    void addSongFlow();
    void addSongTimesOut();
    void progressForAnotherSongAsksOnce();
    void playlistSongInfoOnlyForFollowedSong();
    void survivesBadFrames();
    void survivesRandomFrames();

private:
    void connectClient(const QString &room = QStringLiteral("8"),
                       const QString &user = QStringLiteral("1001"));
    void expectSent(const QString &text);

    std::unique_ptr<ScriptedRoomServer> m_server;
    std::unique_ptr<WebSocketClient> m_client;
    RecordingPlayer m_player;
    FakeAccount m_account;
};

void TestWebSocketClient::init()
{
    m_server = std::make_unique<ScriptedRoomServer>();
    qputenv("MIRELO_ROOM_SERVER", m_server->address().toUtf8());
    ServiceSettings::reload();
    m_player = RecordingPlayer();
    m_account = FakeAccount();
    m_client = std::make_unique<WebSocketClient>(nullptr, nullptr);
    m_client->setTogetherPlayer(&m_player);
    m_client->setTogetherAccount(&m_account);
}

void TestWebSocketClient::cleanup()
{
    m_client.reset();
    m_server.reset();
}

void TestWebSocketClient::connectClient(const QString &room, const QString &user)
{
    m_client->setUrl(room, user);
    QTRY_COMPARE(m_client->connectionState(), WebSocketClient::Connected);
    // The sync after connecting: playlist, members, current song.
    QTRY_COMPARE(m_server->countAction(200), 1);
    m_server->clearReceived();
    m_player.calls.clear();
}

void TestWebSocketClient::expectSent(const QString &text)
{
    QTRY_VERIFY2(m_server->received().contains(text),
                 qPrintable(m_server->received().join(QLatin1Char('\n'))));
}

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
    QTest::qWait(300);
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
    // The pending send timer went with the connection: the line never turns "failed" later.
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

void TestWebSocketClient::requestEnvelopes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::addRow("next") << "playNextTogether"
                          << R"({"action":201,"userid":"1001"})";
    QTest::addRow("pause") << "pauseTogether"
                           << R"({"action":203,"userid":"1001"})";
    QTest::addRow("resume") << "resumeTogether"
                            << R"({"action":204,"userid":"1001"})";
    QTest::addRow("playlist") << "requestPlaylist"
                              << R"({"action":208,"userid":"1001"})";
    QTest::addRow("members") << "requestClientList"
                             << R"({"action":212,"userid":"1001"})";
    QTest::addRow("play") << "playTogetherByHash"
                          << R"({"action":202,"params":{"songhash":"ab\"c"},"userid":"1001"})";
    QTest::addRow("remove") << "removeSongFromTogether"
                            << R"({"action":206,"params":{"songhash":"ab\"c"},"userid":"1001"})";
    QTest::addRow("up") << "upSongByHash"
                        << R"({"action":207,"params":{"songhash":"ab\"c"},"userid":"1001"})";
    QTest::addRow("chat") << "sendChatMessage"
                          << R"({"action":300,"params":{"message":"ab\"c"},"userid":"1001"})";
}

void TestWebSocketClient::requestEnvelopes()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    connectClient();
    const QByteArray name = call.toLatin1();
    const bool withHash = expected.contains("params");
    QVERIFY(withHash
                ? QMetaObject::invokeMethod(m_client.get(), name.constData(),
                                            Q_ARG(QString, QStringLiteral("  ab\"c ").trimmed()))
                : QMetaObject::invokeMethod(m_client.get(), name.constData()));
    expectSent(expected);
    QCOMPARE(m_server->received().size(), 1);
}

void TestWebSocketClient::nothingIsSentWhileDisconnected()
{
    connectClient();
    m_client->disconnectFromServer();
    m_server->clearReceived();
    m_client->playNextTogether();
    m_client->sendJson(QJsonObject { { "x", 1 } });
    m_client->sendString("raw");
    QTest::qWait(200);
    QVERIFY(m_server->received().isEmpty());
}

void TestWebSocketClient::dispatchesByCode()
{
    connectClient();
    QSignalSpy clients(m_client.get(), &WebSocketClient::clientListUpdated);
    QSignalSpy actions(m_client.get(), &WebSocketClient::roomActionsReceived);
    QSignalSpy songInfo(m_client.get(), &WebSocketClient::songInfoUpdated);
    QSignalSpy json(m_client.get(), &WebSocketClient::jsonReceived);

    const QJsonObject list { { "action", 212 }, { "client_list", QJsonArray { QJsonObject {} } } };
    m_server->send(list);
    m_server->send(QJsonObject { { "action", 211 }, { "x", 1 } });
    QTRY_COMPARE(clients.size(), 2);
    QCOMPARE(clients.at(0).at(0).toJsonObject(), list);

    // A 200 whose "data" is not an object is ignored.
    m_server->send(QJsonObject { { "action", 200 }, { "data", "text" } });
    m_server->send(
        QJsonObject { { "action", 209.5 }, { "data", QJsonObject { { "songhash", "h" } } } });
    // Any message may carry activity entries.
    const QJsonArray entries { QJsonObject {
        { "userid", "2" }, { "message", "joined" }, { "time", 100 } } };
    m_server->send(QJsonObject { { "action", 213 }, { "actions", entries } });
    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.at(0).at(0).toJsonArray(), entries);
    QCOMPARE(m_client->messages().size(), 1);
    QCOMPARE(m_client->messages().at(0).toMap().value("type"), "action");
    QCOMPARE(json.size(), 5);
    QCOMPARE(songInfo.size(), 0);
    QVERIFY(m_player.calls.isEmpty());

    m_server->send(QJsonObject { { "action", 209 },
                                 { "data",
                                   QJsonObject { { "songhash", "h1" },
                                                 { "songname", "One" },
                                                 { "duration", "3:45" },
                                                 { "played_percent", 0.25 },
                                                 { "is_playing", 1 } } } });
    QTRY_COMPARE(songInfo.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "pending 0.25", "play h1" }));
    QCOMPARE(m_client->currentSongHash(), "h1");
}

void TestWebSocketClient::errorAnswers_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QVariantList>("notice");
    const QVariantList error { "歌曲已存在", "error" };
    QTest::addRow("with add code")
        << QJsonObject { { "action", 205 }, { "status", "error" }, { "message", "歌曲已存在" } }
        << error;
    QTest::addRow("without code") << QJsonObject { { "status", "error" },
                                                   { "message", "歌曲已存在" } }
                                  << error;
    QTest::addRow("other status") << QJsonObject {
        { "action", 205 }, { "status", "Error" }, { "message", "歌曲已存在" }
    } << QVariantList {};
    // 208 is a playlist message whatever else it carries: it ends the add as a success.
    QTest::addRow("handled code") << QJsonObject {
        { "action", 208 }, { "status", "error" }, { "message", "歌曲已存在" }
    } << QVariantList { "已添加到一起听", "success" };
}

void TestWebSocketClient::errorAnswers()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QVariantList, notice);
    connectClient();
    m_client->addSongToTogether("One", "h1", "S", "A", "3:45", "");
    QSignalSpy notices(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy json(m_client.get(), &WebSocketClient::jsonReceived);
    m_server->send(answer);
    QTRY_COMPARE(json.size(), 1);
    if (notice.isEmpty()) {
        QCOMPARE(notices.size(), 0);
        // Still pending: the timeout ends it.
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, WebSocketClient::addSongTimeoutMs + 1000);
        QCOMPARE(notices.at(0).at(0).toString(), "添加歌曲超时，请重试");
        return;
    }
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0), notice);
    // The pending add ended: no timeout notice follows.
    QTest::qWait(WebSocketClient::addSongTimeoutMs + 300);
    QCOMPARE(notices.size(), 1);
}

void TestWebSocketClient::addSongFlow()
{
    connectClient();
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    m_client->addSongToTogether("One", "h1", "Singer", "Album", "3:45", "https://img/c.jpg");
    QCOMPARE(notice.at(0), QVariantList({ "正在添加到一起听...", "loading" }));
    expectSent(R"({"action":205,"params":{"albumname":"Album","coverurl":"https://img/c.jpg",)"
               R"("duration":"3:45","singername":"Singer","songhash":"h1","songname":"One"},)"
               R"("userid":"1001"})");
    // A second add before the first ends keeps one pending flag.
    m_client->addSongToTogether("Two", "h2", "Singer", "Album", "1:00", "");
    m_server->send(QJsonObject {
        { "action", 208 }, { "playlist", QJsonArray { QJsonObject { { "songhash", "h1" } } } } });
    QTRY_COMPARE(notice.size(), 3);
    QCOMPARE(notice.at(2), QVariantList({ "已添加到一起听", "success" }));
    QCOMPARE(m_player.calls, QStringList({ "playlist 1" }));
    m_server->send(QJsonObject { { "action", 210 }, { "playlist", QJsonArray {} } });
    QTest::qWait(WebSocketClient::addSongTimeoutMs + 300);
    QCOMPARE(notice.size(), 3);
}

void TestWebSocketClient::addSongTimesOut()
{
    // Not connected: the request is dropped, the user still sees the flow end.
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    m_client->addSongToTogether("One", "h1", "Singer", "Album", "3:45", "");
    QCOMPARE(notice.size(), 1);
    QTest::qWait(WebSocketClient::addSongTimeoutMs - 500);
    QCOMPARE(notice.size(), 1);
    QTRY_COMPARE(notice.size(), 2);
    QCOMPARE(notice.at(1), QVariantList({ "添加歌曲超时，请重试", "error" }));
}

void TestWebSocketClient::progressForAnotherSongAsksOnce()
{
    connectClient();
    m_server->send(QJsonObject { { "action", 213 },
                                 { "data",
                                   QJsonObject { { "songhash", "other" },
                                                 { "played_percent", 0.5 },
                                                 { "is_playing", 1 } } } });
    expectSent(R"({"action":200,"userid":"1001"})");
    QTest::qWait(200);
    QCOMPARE(m_server->received().size(), 1);
    QVERIFY(m_player.calls.isEmpty());
}

void TestWebSocketClient::playlistSongInfoOnlyForFollowedSong()
{
    connectClient();
    QSignalSpy songInfo(m_client.get(), &WebSocketClient::songInfoUpdated);
    const auto info = [](const char *hash) {
        return QJsonObject { { "songhash", hash }, { "is_playing", 1 }, { "duration", "3:00" } };
    };
    // Following nothing yet: the playlist's song info is applied.
    m_server->send(QJsonObject {
        { "action", 208 }, { "playlist", QJsonArray {} }, { "song_info", info("h1") } });
    QTRY_COMPARE(songInfo.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "playlist 0", "play h1" }));
    // Another song's info inside a playlist message changes nothing.
    m_server->send(QJsonObject { { "action", 210 }, { "song_info", info("h2") } });
    QTest::qWait(200);
    QCOMPARE(songInfo.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "playlist 0", "play h1" }));
    QCOMPARE(m_client->currentSongHash(), "h1");
}

void TestWebSocketClient::survivesBadFrames()
{
    connectClient();
    QSignalSpy raw(m_client.get(), &WebSocketClient::messageReceived);
    QSignalSpy json(m_client.get(), &WebSocketClient::jsonReceived);
    const QStringList frames {
        "not json",
        "[1,2]",
        "{}",
        "null",
        "42",
        "\"text\"",
        "{\"action\":\"209\"}",
        R"({"action":209,"data":[]})",
        R"({"action":208,"playlist":{},"song_info":[]})",
        R"({"action":213,"data":{"songhash":5,"played_percent":"x","is_playing":true}})",
        R"({"action":301,"data":{"userid":[],"message":{},"time":"x"}})",
        R"({"action":302,"actions":[1,"x",null,[]]})",
        R"({"action":302,"actions":{}})",
        R"({"status":"error","message":42})",
        R"({"action":209,"data":{"songhash":"h","song_url":"file:///etc/passwd","played_percent":1e308,"is_playing":1,"duration":"99999999999:99"}})",
    };
    for (const QString &frame : frames)
        m_server->send(frame);
    QTRY_COMPARE(raw.size(), frames.size());
    QCOMPARE(json.size(), frames.size() - 6);
    QVERIFY(m_client->isConnected());
    // A room may not point the player at local files.
    QCOMPARE(m_player.lastPlay.value(0), QString());

    // A flood of chat lines stays bounded.
    for (int i = 0; i < 1500; ++i)
        m_server->send(
            QStringLiteral(R"({"action":301,"data":{"userid":"2","message":"m%1"}})").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(raw.size(), frames.size() + 1500, 20000);
    QVERIFY(m_client->messages().size() <= 1000);

    // A frame over the size limit ends the connection rather than filling memory.
    QSignalSpy fail(m_client.get(), &WebSocketClient::connectFail);
    m_server->send(QString(5 * 1024 * 1024, QLatin1Char('x')));
    QTRY_COMPARE_WITH_TIMEOUT(fail.size(), 1, 10000);
}

void TestWebSocketClient::survivesRandomFrames()
{
    // Objects made of the protocol's own keys with values of every JSON type.
    connectClient();
    QRandomGenerator random(20240607);
    const QStringList keys { "action",      "data",     "playlist",       "song_info",
                             "client_list", "actions",  "status",         "message",
                             "songhash",    "song_url", "played_percent", "is_playing",
                             "duration",    "userid",   "time",           "msg_type" };
    const QList<int> actions { 200, 208, 209, 210, 211, 212, 213, 301, 302, 205, -1 };
    std::function<QJsonValue(int)> value = [&](int depth) -> QJsonValue {
        switch (random.bounded(depth > 2 ? 6 : 8)) {
        case 0:
            return QJsonValue::Null;
        case 1:
            return random.bounded(2) == 1;
        case 2:
            return random.generateDouble() * 2 - 0.5;
        case 3:
            return actions.at(random.bounded(actions.size()));
        case 4:
            return QStringLiteral("3:%1").arg(random.bounded(70));
        case 5:
            return QStringLiteral("h%1").arg(random.bounded(3));
        case 6: {
            QJsonObject object;
            for (int i = random.bounded(6); i > 0; --i)
                object.insert(keys.at(random.bounded(keys.size())), value(depth + 1));
            return object;
        }
        default: {
            QJsonArray array;
            for (int i = random.bounded(4); i > 0; --i)
                array.append(value(depth + 1));
            return array;
        }
        }
    };
    QSignalSpy raw(m_client.get(), &WebSocketClient::messageReceived);
    for (int i = 0; i < 2000; ++i) {
        QJsonObject frame { { "action", actions.at(random.bounded(actions.size())) } };
        for (int k = random.bounded(5); k > 0; --k)
            frame.insert(keys.at(random.bounded(keys.size())), value(1));
        m_server->send(frame);
    }
    QTRY_COMPARE_WITH_TIMEOUT(raw.size(), 2000, 30000);
    QVERIFY(m_client->isConnected());
    QVERIFY(m_client->messages().size() <= 1000);
}

QTEST_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
