// The room client against a scripted server: request envelopes, dispatch by
// action code, error answers, the add-song flow and hostile frames.
#include "roomclienttestcase.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// Each test builds on RoomClientTestCase: m_client is the client under test, m_server records
// every frame the client sends in received(), and m_player records each call it gets as a string
// such as "play h1". Most tests call connectClient() first. addSongTimesOut does not, so its
// request is never sent.
class TestRoomClientMessages : public RoomClientTestCase
{
    Q_OBJECT

private slots:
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
};

// Each row pairs the name of a client method with the exact compact JSON it must send. The keys
// appear in alphabetical order. The argument ab"c holds a quote, so every row with params also
// checks that the value is escaped as \" inside the envelope.
void TestRoomClientMessages::requestEnvelopes_data()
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

// Calls the method by name through the meta-object, so each named method must be invokable. An
// unknown name makes invokeMethod return false and fails the QVERIFY.
void TestRoomClientMessages::requestEnvelopes()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    connectClient();
    const QByteArray name = call.toLatin1();
    // Rows whose expected text holds "params" take one string argument, the song hash or chat
    // text. The others take none. A new row with a different signature must fit this split.
    const bool withHash = expected.contains("params");
    // The argument is built by trimming "  ab\"c " at run time to ab"c, so it is not a literal
    // folded into the call.
    QVERIFY(withHash
                ? QMetaObject::invokeMethod(m_client.get(), name.constData(),
                                            Q_ARG(QString, QStringLiteral("  ab\"c ").trimmed()))
                : QMetaObject::invokeMethod(m_client.get(), name.constData()));
    expectSent(expected);
    // Exactly one frame reached the server, so the call sends nothing besides its envelope.
    QCOMPARE(m_server->received().size(), 1);
}

void TestRoomClientMessages::nothingIsSentWhileDisconnected()
{
    connectClient();
    m_client->disconnectFromServer();
    // Drops what the client sent while it was connected, so only frames sent after the disconnect
    // could show up below.
    m_server->clearReceived();
    // Covers three send paths: a typed request, a raw JSON object and a raw string.
    m_client->playNextTogether();
    m_client->sendJson(QJsonObject { { "x", 1 } });
    m_client->sendString("raw");
    // Nothing answers a message the server never gets: only time shows it.
    QTest::qWait(200);
    QVERIFY(m_server->received().isEmpty());
}

// Sends frames the client must route by their action code, plus frames it must ignore. It then
// checks which signals fired and whether the player was touched.
void TestRoomClientMessages::dispatchesByCode()
{
    connectClient();
    QSignalSpy clients(m_client.get(), &WebSocketClient::clientListUpdated);
    QSignalSpy actions(m_client.get(), &WebSocketClient::roomActionsReceived);
    QSignalSpy songInfo(m_client.get(), &WebSocketClient::songInfoUpdated);
    QSignalSpy json(m_client.get(), &WebSocketClient::jsonReceived);

    const QJsonObject list { { "action", 212 }, { "client_list", QJsonArray { QJsonObject {} } } };
    m_server->send(list);
    m_server->send(QJsonObject { { "action", 211 }, { "x", 1 } });
    // Both 212 and 211 emit clientListUpdated, which gives the count of 2. The first emission
    // carries the whole frame, not only its client_list.
    QTRY_COMPARE(clients.size(), 2);
    QCOMPARE(clients.at(0).at(0).toJsonObject(), list);

    // A 200 whose "data" is not an object is ignored.
    m_server->send(QJsonObject { { "action", 200 }, { "data", "text" } });
    // An action of 209.5 is not treated as 209. It gives no songInfoUpdated and no player call, as
    // the checks below show.
    m_server->send(
        QJsonObject { { "action", 209.5 }, { "data", QJsonObject { { "songhash", "h" } } } });
    // Any message may carry activity entries.
    const QJsonArray entries { QJsonObject {
        { "userid", "2" }, { "message", "joined" }, { "time", 100 } } };
    m_server->send(QJsonObject { { "action", 213 }, { "actions", entries } });
    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.at(0).at(0).toJsonArray(), entries);
    // Only the 213 frame's activity entry becomes a visible message, with type "action". The
    // ignored 200 and 209.5 frames add nothing.
    QCOMPARE(m_client->messages().size(), 1);
    QCOMPARE(m_client->messages().at(0).toMap().value("type"), "action");
    // jsonReceived fired for all five frames, including the ones that were otherwise ignored.
    QCOMPARE(json.size(), 5);
    QCOMPARE(songInfo.size(), 0);
    QVERIFY(m_player.calls.isEmpty());

    // A well-formed 209 frame reaches the player.
    m_server->send(QJsonObject { { "action", 209 },
                                 { "data",
                                   QJsonObject { { "songhash", "h1" },
                                                 { "songname", "One" },
                                                 { "duration", "3:45" },
                                                 { "played_percent", 0.25 },
                                                 { "is_playing", 1 } } } });
    QTRY_COMPARE(songInfo.size(), 1);
    // The order matters: the player first gets the played fraction as "pending 0.25", and only
    // then "play h1". The followed hash becomes h1.
    QCOMPARE(m_player.calls, QStringList({ "pending 0.25", "play h1" }));
    QCOMPARE(m_client->currentSongHash(), "h1");
}

// status must equal "error" exactly. Then the server's message is shown as an "error" notice,
// whether or not the frame names the add code 205. An empty notice list means none is expected.
void TestRoomClientMessages::errorAnswers_data()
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
    // "Error" with a capital letter does not count as an error, so the add stays pending.
    QTest::addRow("other status") << QJsonObject {
        { "action", 205 }, { "status", "Error" }, { "message", "歌曲已存在" }
    } << QVariantList {};
    // 208 is a playlist message whatever else it carries: it ends the add as a success.
    QTest::addRow("handled code") << QJsonObject {
        { "action", 208 }, { "status", "error" }, { "message", "歌曲已存在" }
    } << QVariantList { "已添加到一起听", "success" };
}

// The add starts before the spies exist. Its synchronous "loading" notice is therefore not
// counted, and notices holds only what the answer causes.
void TestRoomClientMessages::errorAnswers()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QVariantList, notice);
    connectClient();
    m_client->addSongToTogether("One", "h1", "S", "A", "3:45", "");
    QSignalSpy notices(m_client.get(), &WebSocketClient::serverNotice);
    QSignalSpy json(m_client.get(), &WebSocketClient::jsonReceived);
    m_server->send(answer);
    // Waiting for jsonReceived makes sure the answer was processed before the notices are counted.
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
    // The pending add ended: no timeout notice follows within its time.
    QTest::qWait(WebSocketClient::addSongTimeoutMs + 300);
    QCOMPARE(notices.size(), 1);
}

// Follows one add from the loading notice, through the request, to the success that a 208 playlist
// ends it with.
void TestRoomClientMessages::addSongFlow()
{
    connectClient();
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    m_client->addSongToTogether("One", "h1", "Singer", "Album", "3:45", "https://img/c.jpg");
    // Read without waiting: addSongToTogether emits the loading notice before it returns.
    QCOMPARE(notice.at(0), QVariantList({ "正在添加到一起听...", "loading" }));
    expectSent(R"({"action":205,"params":{"albumname":"Album","coverurl":"https://img/c.jpg",)"
               R"("duration":"3:45","singername":"Singer","songhash":"h1","songname":"One"},)"
               R"("userid":"1001"})");
    // A second add before the first ends keeps one pending flag.
    m_client->addSongToTogether("Two", "h2", "Singer", "Album", "1:00", "");
    m_server->send(QJsonObject {
        { "action", 208 }, { "playlist", QJsonArray { QJsonObject { { "songhash", "h1" } } } } });
    // The second add emits its own loading notice, so the success from the single 208 is the third
    // notice.
    QTRY_COMPARE(notice.size(), 3);
    QCOMPARE(notice.at(2), QVariantList({ "已添加到一起听", "success" }));
    // The 208 playlist reaches the player as "playlist 1", the number of entries it holds.
    QCOMPARE(m_player.calls, QStringList({ "playlist 1" }));
    // A 210 playlist with no add pending gives no further success notice.
    m_server->send(QJsonObject { { "action", 210 }, { "playlist", QJsonArray {} } });
    // No timeout notice follows within its time.
    QTest::qWait(WebSocketClient::addSongTimeoutMs + 300);
    QCOMPARE(notice.size(), 3);
}

// The add ends with a timeout notice.
void TestRoomClientMessages::addSongTimesOut()
{
    // Not connected: the request is dropped, the user still sees the flow end.
    QSignalSpy notice(m_client.get(), &WebSocketClient::serverNotice);
    m_client->addSongToTogether("One", "h1", "Singer", "Album", "3:45", "");
    QCOMPARE(notice.size(), 1);
    // Not before its time.
    QTest::qWait(WebSocketClient::addSongTimeoutMs - 500);
    QCOMPARE(notice.size(), 1);
    QTRY_COMPARE(notice.size(), 2);
    QCOMPARE(notice.at(1), QVariantList({ "添加歌曲超时，请重试", "error" }));
}

// A 213 progress frame for a song the client does not follow makes it ask the server with one
// action-200 request. The player is left alone.
void TestRoomClientMessages::progressForAnotherSongAsksOnce()
{
    connectClient();
    m_server->send(QJsonObject { { "action", 213 },
                                 { "data",
                                   QJsonObject { { "songhash", "other" },
                                                 { "played_percent", 0.5 },
                                                 { "is_playing", 1 } } } });
    expectSent(R"({"action":200,"userid":"1001"})");
    // A second question has no event of its own to wait on.
    QTest::qWait(200);
    // Still one recorded frame after 200 ms, so the progress frame caused a single request.
    QCOMPARE(m_server->received().size(), 1);
    QVERIFY(m_player.calls.isEmpty());
}

void TestRoomClientMessages::playlistSongInfoOnlyForFollowedSong()
{
    connectClient();
    QSignalSpy songInfo(m_client.get(), &WebSocketClient::songInfoUpdated);
    // Builds a playing song_info for the given hash with a fixed duration.
    const auto info = [](const char *hash) {
        return QJsonObject { { "songhash", hash }, { "is_playing", 1 }, { "duration", "3:00" } };
    };
    // Following nothing yet: the playlist's song info is applied.
    m_server->send(QJsonObject {
        { "action", 208 }, { "playlist", QJsonArray {} }, { "song_info", info("h1") } });
    // The empty playlist reaches the player as "playlist 0" before the song info turns into "play
    // h1".
    QTRY_COMPARE(songInfo.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "playlist 0", "play h1" }));
    // Another song's info inside a playlist message changes nothing; the
    // message is handled when it is announced.
    QSignalSpy json(m_client.get(), &WebSocketClient::jsonReceived);
    // A 210 frame with song_info for h2 but no playlist key.
    m_server->send(QJsonObject { { "action", 210 }, { "song_info", info("h2") } });
    // Waits until the frame was processed, so the unchanged counts below are not read too early.
    QVERIFY(json.wait());
    QCOMPARE(songInfo.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "playlist 0", "play h1" }));
    QCOMPARE(m_client->currentSongHash(), "h1");
}

// Feeds frames that are not JSON, not objects, or have fields of the wrong type, then a chat flood
// and then an oversized frame. The client must stay connected, bound its message list and recover
// from the big frame.
void TestRoomClientMessages::survivesBadFrames()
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
    // messageReceived fires for every frame, whatever its content.
    QTRY_COMPARE(raw.size(), frames.size());
    // Nine of the fifteen frames reach jsonReceived. The other six stop before that signal.
    QCOMPARE(json.size(), frames.size() - 6);
    QVERIFY(m_client->isConnected());
    // A room may not point the player at local files.
    QCOMPARE(m_player.lastPlay.value(0), QString());

    // A flood of chat lines stays bounded.
    for (int i = 0; i < 1500; ++i)
        m_server->send(
            QStringLiteral(R"({"action":301,"data":{"userid":"2","message":"m%1"}})").arg(i));
    // Allows 20 s for all 1515 frames so far to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(raw.size(), frames.size() + 1500, 20000);
    QVERIFY(m_client->messages().size() <= 1000);

    // A frame over the size limit ends the connection rather than filling
    // memory; the client then comes back to the room.
    QSignalSpy state(m_client.get(), &WebSocketClient::connectionStateChanged);
    // 5 × 1024 × 1024 = 5,242,880 characters in a single text frame.
    m_server->send(QString(5 * 1024 * 1024, QLatin1Char('x')));
    QTRY_VERIFY_WITH_TIMEOUT(
        state.contains(QVariantList { QVariant::fromValue(WebSocketClient::Reconnecting) }), 10000);
    // A second entry in requestUrls shows that the client opened a new connection after the first
    // one ended.
    QTRY_COMPARE(m_server->requestUrls().size(), 2);
}

// Sends 2000 random frames built from the protocol's keys and codes. The client must take every
// one and stay connected.
void TestRoomClientMessages::survivesRandomFrames()
{
    // Objects made of the protocol's own keys with values of every JSON type.
    connectClient();
    // The fixed seed makes every run send the same frames.
    QRandomGenerator random(20240607);
    const QStringList keys { "action",      "data",     "playlist",       "song_info",
                             "client_list", "actions",  "status",         "message",
                             "songhash",    "song_url", "played_percent", "is_playing",
                             "duration",    "userid",   "time",           "msg_type" };
    // Includes -1, a code the client does not use.
    const QList<int> actions { 200, 208, 209, 210, 211, 212, 213, 301, 302, 205, -1 };
    // value(depth) picks from eight kinds while depth is 2 or less, and from the six scalar kinds
    // 0 to 5 from depth 3 on. A frame's fields start at depth 1, so containers can appear only at
    // depths 1 and 2.
    std::function<QJsonValue(int)> value = [&](int depth) -> QJsonValue {
        switch (random.bounded(depth > 2 ? 6 : 8)) {
        case 0:
            return QJsonValue::Null;
        case 1:
            return random.bounded(2) == 1;
        case 2:
            // generateDouble() lies in [0, 1), so the result lies in [-0.5, 1.5). It covers played
            // fractions below 0 and above 1.
            return random.generateDouble() * 2 - 0.5;
        case 3:
            return actions.at(random.bounded(actions.size()));
        case 4:
            // Durations from "3:0" to "3:69", including seconds over 59.
            return QStringLiteral("3:%1").arg(random.bounded(70));
        case 5:
            // Only h0, h1 and h2, so frames often name the same song.
            return QStringLiteral("h%1").arg(random.bounded(3));
        case 6: {
            QJsonObject object;
            // Up to five keys. A repeated key replaces the earlier value.
            for (int i = random.bounded(6); i > 0; --i)
                object.insert(keys.at(random.bounded(keys.size())), value(depth + 1));
            return object;
        }
        default: {
            QJsonArray array;
            // Up to three elements.
            for (int i = random.bounded(4); i > 0; --i)
                array.append(value(depth + 1));
            return array;
        }
        }
    };
    QSignalSpy raw(m_client.get(), &WebSocketClient::messageReceived);
    for (int i = 0; i < 2000; ++i) {
        // Every frame starts with an action from the list. A random key below may overwrite it
        // with any type.
        QJsonObject frame { { "action", actions.at(random.bounded(actions.size())) } };
        for (int k = random.bounded(5); k > 0; --k)
            frame.insert(keys.at(random.bounded(keys.size())), value(1));
        m_server->send(frame);
    }
    // Allows 30 s for all 2000 frames to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(raw.size(), 2000, 30000);
    QVERIFY(m_client->isConnected());
    QVERIFY(m_client->messages().size() <= 1000);
}

QTEST_MAIN(TestRoomClientMessages)
#include "tst_roomclientmessages.moc"
