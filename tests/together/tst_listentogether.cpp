// Two room clients in one room of the project's room server (a child process).
#include "core/servicesettings.h"
#include "recordingplayer.h"
#include "roomtestsupport.h"
#include "together/websocketclient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Member
{
    RecordingPlayer player;
    FakeAccount account;
    std::unique_ptr<WebSocketClient> client;

    explicit Member(const QString &nick)
    {
        account.nick = nick;
        client = std::make_unique<WebSocketClient>(nullptr, nullptr);
        client->setTogetherPlayer(&player);
        client->setTogetherAccount(&account);
    }
};

} // namespace

class TestListenTogether : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void twoMembersFollowTheRoom();
    void secureServerWithOwnAuthority();
    void failedJoinLeavesOwnMusicAlone();

private:
    void useServer(const QString &address);
    RoomServerProcess m_server;
};

void TestListenTogether::cleanup()
{
    m_server.stop();
}

void TestListenTogether::useServer(const QString &address)
{
    qputenv("MIRELO_ROOM_SERVER", address.toUtf8());
    ServiceSettings::reload();
}

void TestListenTogether::twoMembersFollowTheRoom()
{
    QVERIFY(m_server.start({ "--progress-interval", "300" }));
    useServer(m_server.address());
    Member a(QStringLiteral("Ann"));
    Member b(QStringLiteral("Bob"));
    a.client->setUrl("e2e", "1");
    b.client->setUrl("e2e", "2");
    QTRY_VERIFY(a.client->isConnected() && b.client->isConnected());
    QCOMPARE(a.player.type, 1);
    QCOMPARE(b.player.type, 1);

    // A adds a song: both get the queue and start it.
    a.client->addSongToTogether("First", "h1", "Singer", "Album", "3:00", "https://img/1.jpg");
    QTRY_COMPARE(b.player.playlist.size(), 1);
    QTRY_COMPARE(a.player.playlist.size(), 1);
    QCOMPARE(b.player.playlist.at(0).toObject().value("added_by_nickname"), "Ann");
    QTRY_VERIFY(a.player.calls.contains("play h1") && b.player.calls.contains("play h1"));
    QCOMPARE(b.player.lastPlay.mid(1),
             QStringList({ "First", "h1", "Singer", "https://img/1.jpg", "Album", "03:00" }));

    // A pauses: B's player pauses; A resumes: B's resumes.
    b.player.calls.clear();
    a.client->pauseTogether();
    QTRY_VERIFY(b.player.calls.contains("pause"));
    QVERIFY(b.player.paused);
    a.client->resumeTogether();
    QTRY_VERIFY(!b.player.paused);

    // Progress broadcasts pull a drifting member back to the room's position.
    b.player.calls.clear();
    b.player.localPercent = 0.9;
    b.player.localDurationMs = 180000;
    b.player.localPositionMs = 162000;
    QTRY_VERIFY(std::any_of(b.player.calls.cbegin(), b.player.calls.cend(),
                            [](const QString &call) { return call.startsWith("seek 0.0"); }));

    // A skips: both play the next song.
    a.client->addSongToTogether("Second", "h2", "Singer", "Album", "2:00", "");
    QTRY_COMPARE(b.player.playlist.size(), 2);
    a.client->playNextTogether();
    QTRY_VERIFY(a.player.calls.contains("play h2") && b.player.calls.contains("play h2"));
    QCOMPARE(b.client->currentSongHash(), "h2");

    // Chat from A is confirmed for A and shown to B.
    QSignalSpy confirmed(a.client.get(), &WebSocketClient::messageConfirmed);
    QSignalSpy heard(b.client.get(), &WebSocketClient::chatMessageReceived);
    a.client->sendChatMessage("  大家好 ");
    QTRY_COMPARE(confirmed.size(), 1);
    QTRY_COMPARE(heard.size(), 1);
    QCOMPARE(heard.at(0).at(1).toString(), "Ann");
    QCOMPARE(heard.at(0).at(3).toString(), "大家好");
    const QVariantList bLines = b.client->messages();
    QVERIFY(std::any_of(bLines.cbegin(), bLines.cend(), [](const QVariant &line) {
        return line.toMap().value("message") == "大家好" && line.toMap().value("type") == "chat";
    }));

    // The room list shows the room with both members and its song.
    QSignalSpy listed(a.client.get(), &WebSocketClient::roomListUpdated);
    a.client->fetchRoomList();
    QTRY_COMPARE(listed.size(), 1);
    QCOMPARE(a.client->roomList().size(), 1);
    const QVariantMap room = a.client->roomList().at(0).toMap();
    QCOMPARE(room.value("room_id"), "e2e");
    QCOMPARE(room.value("member_count").toInt(), 2);
    QCOMPARE(room.value("current_song"), "Second");

    // B leaves: A sees the member list shrink; B is back in its own queue.
    QSignalSpy members(a.client.get(), &WebSocketClient::clientListUpdated);
    b.client->disconnectFromServer();
    QCOMPARE(b.player.type, 0);
    QTRY_VERIFY(!members.isEmpty()
                && members.last().at(0).toJsonObject().value("client_list").toArray().size() == 1);
}

void TestListenTogether::secureServerWithOwnAuthority()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS back end");
    QTemporaryDir dir;
    TestCertificates certs;
    QVERIFY(certs.make(dir.path()));
    QVERIFY(m_server.start({ "--cert", certs.certFile, "--key", certs.keyFile }));
    useServer(m_server.address());
    QVERIFY(m_server.address().startsWith("wss://"));

    {
        // Certificates are verified: without the authority the connection is refused.
        Member stranger(QStringLiteral("Eve"));
        QSignalSpy errors(stranger.client.get(), &WebSocketClient::errorOccurred);
        QSignalSpy fail(stranger.client.get(), &WebSocketClient::connectFail);
        stranger.client->setUrl("tls", "9");
        QTRY_COMPARE(fail.size(), 1);
        QVERIFY(!errors.isEmpty());
        QVERIFY(!stranger.client->isConnected());
    }

    qputenv("MIRELO_ROOM_CA_FILE", certs.caFile.toUtf8());
    ServiceSettings::reload();
    Member member(QStringLiteral("Ann"));
    member.client->setUrl("tls", "1");
    QTRY_VERIFY(member.client->isConnected());
    QSignalSpy listed(member.client.get(), &WebSocketClient::roomListUpdated);
    member.client->fetchRoomList();
    QTRY_COMPARE(listed.size(), 1);
    QCOMPARE(member.client->roomList().at(0).toMap().value("room_id"), "tls");

    // The authority is trusted for the room only: any other connection of the
    // program (music service, update download) still refuses the certificate.
    QNetworkAccessManager other;
    QUrl rooms(m_server.address());
    rooms.setScheme(QStringLiteral("https"));
    rooms.setPath(QStringLiteral("/rooms"));
    std::unique_ptr<QNetworkReply> reply(other.get(QNetworkRequest(rooms)));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    for (const QSslCertificate &ca : QSslCertificate::fromPath(certs.caFile))
        QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().contains(ca));
    qunsetenv("MIRELO_ROOM_CA_FILE");
}

void TestListenTogether::failedJoinLeavesOwnMusicAlone()
{
    // Given up while connecting, then refused: together mode was never entered.
    Member member(QStringLiteral("Ann"));
    QSignalSpy fail(member.client.get(), &WebSocketClient::connectFail);
    QVERIFY(m_server.start());
    useServer(m_server.address());
    member.client->setUrl("r1", "1");
    QCOMPARE(member.client->connectionState(), WebSocketClient::Connecting);
    member.client->disconnectFromServer();
    useServer(QStringLiteral("ws://127.0.0.1:9"));
    member.client->setUrl("r2", "1");
    QTRY_COMPARE(fail.size(), 1);
    QCOMPARE(member.client->connectionState(), WebSocketClient::Disconnected);
    QCOMPARE(member.player.calls, QStringList());
}

QTEST_MAIN(TestListenTogether)
#include "tst_listentogether.moc"
