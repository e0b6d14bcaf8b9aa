// The player on the session bus as MPRIS 2, driven by playerctl and QtDBus
// while songs play into the null sink.
#include "app/nowplayingcover.h"
#include "app/nowplayingmediacontroller.h"
#include "core/servicesettings.h"
#include "desktoptest.h"
#include "logcapture.h"
#include "mp3fixture.h"
#include "platform/mprismediacontrols.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "scriptedroomserver.h"
#include "streaminghttpserver.h"
#include "testsupport.h"
#include "together/roomactions.h"
#include "together/websocketclient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QImage>
#include <QSignalSpy>

namespace {

// The bus name, object path and player interface under which the program publishes MPRIS; calls
// and signal matches below use these.
const QString service = QStringLiteral("org.mpris.MediaPlayer2.mirelo");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

QVariantMap toMap(const QVariant &value)
{
    // In a PropertiesChanged signal the a{sv} Metadata arrives still marshalled, so it has to be
    // demarshalled with qdbus_cast; a value read any other way is already a map.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// A call from another program: asynchronous, since this process answers it.
QDBusMessage call(const QDBusConnection &bus, const QString &interface, const QString &method,
                  const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(message);
    // The spy runs an event loop while waiting, so this process can answer its own call. An answer
    // that arrived during asyncCall needs no wait; otherwise the wait gives up after 10 s.
    QDBusPendingCallWatcher watcher(pending);
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished())
        finished.wait(10000);
    return pending.reply();
}

// What another program on the bus sees: PropertiesChanged and Seeked, on a
// connection of its own.
class BusObserver : public QObject
{
    Q_OBJECT

public:
    // A named connection of its own, so signals arrive through the bus as any other program would
    // receive them. The empty service matches any sender.
    BusObserver()
        : m_bus(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("observer")))
    {
        m_bus.connect(QString(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.connect(QString(), path, playerInterface, QStringLiteral("Seeked"), this,
                      SLOT(seeked(qlonglong)));
    }
    // Dropped by name so the next observer starts on a new connection.
    ~BusObserver() override { QDBusConnection::disconnectFromBus(QStringLiteral("observer")); }

    QDBusConnection &bus() { return m_bus; }
    // Every announced value of one property, oldest first.
    QVariantList announced(const QString &name) const
    {
        QVariantList values;
        for (const QVariantMap &change : changes) {
            if (change.contains(name))
                values.append(name == QLatin1String("Metadata") ? QVariant(toMap(change[name]))
                                                                : change[name]);
        }
        return values;
    }
    QVariant latest(const QString &name) const
    {
        const QVariantList values = announced(name);
        return values.isEmpty() ? QVariant() : values.constLast();
    }
    bool announcedTitle(const QString &title) const
    {
        const QVariantList metadata = announced(QStringLiteral("Metadata"));
        return std::any_of(metadata.cbegin(), metadata.cend(), [&](const QVariant &value) {
            return value.toMap().value(QStringLiteral("xesam:title")).toString() == title;
        });
    }

    // Each PropertiesChanged dictionary of the player interface, in arrival order; the root
    // interface is skipped.
    QList<QVariantMap> changes;
    // Whether a Seeked signal announced a position within a second of ms.
    bool seekedTo(qint64 ms) const
    {
        // Seeked gives microseconds: 4 020 000 becomes 4020 ms, within a second of 4000.
        return std::any_of(seeks.cbegin(), seeks.cend(),
                           [ms](qlonglong us) { return qAbs(us / 1000 - ms) < 1000; });
    }

    QList<qlonglong> seeks;

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &)
    {
        if (interface == playerInterface)
            changes.append(changed);
    }
    void seeked(qlonglong position) { seeks.append(position); }

private:
    QDBusConnection m_bus;
};

} // namespace

class TestNowPlayingMediaController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void playerctlDrivesThePlayer_data();
    void playerctlDrivesThePlayer();
    void metadataReadsBack();
    void changesAreAnnounced();
    void seekRequests_data();
    void seekRequests();
    void rateSnapsToTheOfferedSpeeds_data();
    void rateSnapsToTheOfferedSpeeds();
    void raiseAndQuitAreHandedOn();
    void togetherControlsAskTheRoom_data();
    void togetherControlsAskTheRoom();
    void unreachableBusIsLoggedOnce_data();
    void unreachableBusIsLoggedOnce();

private:
    // Songs "歌0".."歌<n-1>" (hashes h0...), ten seconds each, in the cache;
    // the first one has a cover served over HTTP.
    void queueSongs(PlaylistManager &player, int count);
    // Waits for a known duration as well as playback, because the seek tests divide by the
    // duration and the length in the metadata comes from it.
    void startPlaying(PlaylistManager &player, int index);
    // A property of the player interface, read by another program.
    static QVariant
    property(const QString &name,
             const QString &interface = QStringLiteral("org.mpris.MediaPlayer2.Player"));

    // Made new by init for each test function and released by cleanup.
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<StreamingHttpServer> m_server;
    QImage m_cover;
};

void TestNowPlayingMediaController::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    m_server = std::make_unique<StreamingHttpServer>();
    // A 600 × 400 red picture, served as PNG at the first song's cover URL.
    m_cover = QImage(600, 400, QImage::Format_RGB32);
    m_cover.fill(QColor(200, 30, 30));
    StreamingHttpServer::Route cover;
    cover.contentType = "image/png";
    cover.body = TestSupport::pngBytes(m_cover);
    m_server->setRoute(QStringLiteral("/cover/h0.png"), cover);
}

void TestNowPlayingMediaController::cleanup()
{
    m_server.reset();
    m_cache.reset();
}

void TestNowPlayingMediaController::queueSongs(PlaylistManager &player, int count)
{
    // Static, so the ten-second tone is made once and shared by every test.
    static const QByteArray audio = Mp3Fixture::tone(10);
    for (int i = 0; i < count; ++i) {
        const SongInfo song
            = PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i),
                               QStringLiteral("歌手%1").arg(i));
        PlayerTest::writeCacheFile(song, audio);
        // Only song 0 gets a cover; the others pass an empty URL.
        const QString cover = i == 0 ? m_server->url(QStringLiteral("/cover/h0.png")) : QString();
        player.addSong(song.title, song.songhash, song.singername, cover,
                       QStringLiteral("专辑%1").arg(i), QStringLiteral("00:10"));
    }
}

void TestNowPlayingMediaController::startPlaying(PlaylistManager &player, int index)
{
    player.playSongbyindex(index);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->duration() > 0);
}

QVariant TestNowPlayingMediaController::property(const QString &name, const QString &interface)
{
    const QDBusMessage reply
        = call(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("reader")),
               QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
               { interface, name });
    const QVariant value = reply.arguments().value(0);
    // Properties.Get wraps the value in a QDBusVariant, unwrapped here.
    return value.value<QDBusVariant>().variant();
}

void TestNowPlayingMediaController::playerctlDrivesThePlayer_data()
{
    // Each row: the song to start on, whether to pause first, the playerctl arguments, the
    // PlaylistManager property to check and its expected value.
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("startPaused");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("pause") << 0 << false << QStringList { "pause" } << "isPaused" << QVariant(true);
    QTest::addRow("play-pause") << 0 << false << QStringList { "play-pause" } << "isPaused"
                                << QVariant(true);
    QTest::addRow("play") << 0 << true << QStringList { "play" } << "isPaused" << QVariant(false);
    QTest::addRow("stop") << 0 << false << QStringList { "stop" } << "isPaused" << QVariant(true);
    QTest::addRow("next") << 0 << false << QStringList { "next" } << "currentIndex" << QVariant(1);
    QTest::addRow("previous") << 1 << false << QStringList { "previous" } << "currentIndex"
                              << QVariant(0);
    // playerctl's 0.3 shows as volume 30, on a scale of 0 to 100.
    QTest::addRow("volume") << 0 << false << QStringList { "volume", "0.3" } << "volume"
                            << QVariant(30);
    QTest::addRow("loop track") << 0 << false << QStringList { "loop", "Track" } << "playMode"
                                << QVariant(int(PlayOrder::RepeatOne));
    // "loop None" maps to StopAfterList, and "stop" pauses rather than ending playback.
    QTest::addRow("loop none") << 0 << false << QStringList { "loop", "None" } << "playMode"
                               << QVariant(int(PlayOrder::StopAfterList));
    QTest::addRow("shuffle") << 0 << false << QStringList { "shuffle", "On" } << "playMode"
                             << QVariant(int(PlayOrder::Shuffle));
}

void TestNowPlayingMediaController::playerctlDrivesThePlayer()
{
    QFETCH(int, start);
    QFETCH(bool, startPaused);
    QFETCH(QStringList, command);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    PlaylistManager player;
    queueSongs(player, 3);
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, nullptr, &cover);
    startPlaying(player, start);
    if (startPaused) {
        player.pauseOrResume(true);
        QTRY_VERIFY(!PlayerTest::isPlaying(player));
    }

    int exitCode = -1;
    DesktopTest::playerctl(command, &exitCode);
    // Exit code 0: the player accepted the command over the bus.
    QCOMPARE(exitCode, 0);
    QTRY_COMPARE(player.property(qPrintable(property)), expected);
    // For the pause and play rows the actual playback must follow isPaused; every other command
    // must leave the song playing.
    if (property == QLatin1String("isPaused"))
        QTRY_COMPARE(PlayerTest::isPlaying(player), !expected.toBool());
    else
        QVERIFY(PlayerTest::isPlaying(player));
}

void TestNowPlayingMediaController::metadataReadsBack()
{
    PlaylistManager player;
    queueSongs(player, 2);
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, nullptr, &cover);
    // Before anything plays, the status is Stopped.
    QCOMPARE(DesktopTest::playerctl({ "status" }), "Stopped");
    startPlaying(player, 0);
    // The cover has to settle before mpris:artUrl can be read.
    QTRY_VERIFY(cover.isSettled());

    const QString format = QStringLiteral(
        "{{mpris:trackid}}|{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{mpris:length}}");
    // playerctl quotes object paths.
    QCOMPARE(DesktopTest::playerctl({ "metadata", "--format", format }),
             QStringLiteral("'/org/mirelo/Mirelo/track/h0'|歌0|歌手0|专辑0|%1")
                 .arg(player.mediaPlayer()->duration() * 1000));
    QCOMPARE(DesktopTest::playerctl({ "status" }), "Playing");
    // The bus reports volume as a fraction: a volume of 30 reads as 0.3.
    QCOMPARE(DesktopTest::playerctl({ "volume" }).toDouble(), player.volume() / 100.0);

    // The cover is a local copy, no larger than the media controls need.
    const QUrl art(DesktopTest::playerctl({ "metadata", "mpris:artUrl" }));
    QVERIFY2(art.isLocalFile(), qPrintable(art.toString()));
    QVERIFY(art.toLocalFile().startsWith(m_cache->path()));
    const QImage copy(art.toLocalFile());
    // The copy is scaled to largestSide wide; its height follows the 600 × 400 aspect ratio.
    QCOMPARE(copy.size(), QSize(NowPlayingCover::largestSide, 341));
    // Same colour as the served picture, so the copy is that cover and not another image.
    QCOMPARE(copy.pixelColor(10, 10), m_cover.pixelColor(10, 10));

    // The next song has no cover: no picture of the song before.
    player.playNext();
    QTRY_COMPARE(DesktopTest::playerctl({ "metadata", "xesam:title" }), "歌1");
    QCOMPARE(DesktopTest::playerctl({ "metadata", "mpris:artUrl" }), QString());
}

void TestNowPlayingMediaController::changesAreAnnounced()
{
    PlaylistManager player;
    queueSongs(player, 2);
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, nullptr, &cover);
    BusObserver observer;

    // Changes made in the program itself, not through the bus.
    startPlaying(player, 0);
    // Each property is waited for, since announcements arrive asynchronously on the observer's
    // connection.
    QTRY_VERIFY(observer.announced("PlaybackStatus").contains("Playing"));
    QTRY_VERIFY(observer.announcedTitle("歌0"));
    QTRY_VERIFY(observer.latest("Metadata").toMap().contains("mpris:artUrl"));
    QTRY_VERIFY(observer.announced("CanSeek").contains(true));

    player.playNext();
    QTRY_VERIFY(observer.announcedTitle("歌1"));
    // The track id follows the song: after playNext it is trackIdOf("h1").
    QCOMPARE(
        observer.latest("Metadata").toMap().value("mpris:trackid").value<QDBusObjectPath>().path(),
        NowPlayingMediaController::trackIdOf("h1"));
    // Stopping shows as Paused on the bus, not Stopped.
    player.playstop();
    QTRY_COMPARE(observer.latest("PlaybackStatus"), "Paused");
    player.setVolume(55);
    // Volume 55 is announced as 0.55.
    QTRY_COMPARE(observer.latest("Volume"), 0.55);
    player.setPlayMode(PlayOrder::RepeatOne);
    QTRY_COMPARE(observer.latest("LoopStatus"), "Track");

    // Steady progress is never announced, and one change is announced once.
    QVERIFY(observer.announced("Position").isEmpty());
    // One setVolume and one setPlayMode give exactly one announcement each.
    QCOMPARE(observer.announced("Volume").size(), 1);
    QCOMPARE(observer.announced("LoopStatus").size(), 1);
}

void TestNowPlayingMediaController::seekRequests_data()
{
    // Times are in milliseconds here and sent on the bus as microseconds. "bar" seeks through the
    // player itself.
    QTest::addColumn<QString>("request");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("expectedMs"); // -1: the position stays where it was
    QTest::addColumn<int>("expectedIndex");
    QTest::addRow("Seek forward") << "Seek" << qint64(4000) << qint64(4000) << 0;
    QTest::addRow("SetPosition") << "SetPosition" << qint64(6000) << qint64(6000) << 0;
    // SetPosition for a song other than the one playing must be ignored.
    QTest::addRow("SetPosition of another song")
        << "SetPosition h1" << qint64(6000) << qint64(-1) << 0;
    // 60 s lies past the end of a ten-second song: SetPosition is ignored, while Seek moves on to
    // the next song at position 0.
    QTest::addRow("SetPosition past the end") << "SetPosition" << qint64(60000) << qint64(-1) << 0;
    QTest::addRow("Seek past the end") << "Seek" << qint64(60000) << qint64(0) << 1;
    QTest::addRow("seek in the player bar") << "bar" << qint64(5000) << qint64(5000) << 0;
}

void TestNowPlayingMediaController::seekRequests()
{
    QFETCH(QString, request);
    QFETCH(qint64, ms);
    QFETCH(qint64, expectedMs);
    QFETCH(int, expectedIndex);
    PlaylistManager player;
    queueSongs(player, 2);
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, nullptr, &cover);
    BusObserver observer;
    startPlaying(player, 0);
    const qint64 length = player.mediaPlayer()->duration();

    QDBusMessage reply;
    if (request == QLatin1String("Seek")) {
        reply = call(observer.bus(), playerInterface, QStringLiteral("Seek"), { ms * 1000 });
    } else if (request.startsWith(QLatin1String("SetPosition"))) {
        // The hash after the space, if any; otherwise the current song "h0".
        const QString song = request.section(' ', 1);
        const QDBusObjectPath track(
            NowPlayingMediaController::trackIdOf(song.isEmpty() ? "h0" : song));
        reply = call(observer.bus(), playerInterface, QStringLiteral("SetPosition"),
                     { QVariant::fromValue(track), ms * 1000 });
    } else {
        // The bar takes a fraction of the song: 5000 ms of a 10 000 ms song is 0.5.
        player.setposistion(float(double(ms) / double(length)));
    }
    // For the bar row the reply stays default-made, which is not an error message, so the check
    // passes.
    QVERIFY2(reply.type() != QDBusMessage::ErrorMessage, qPrintable(reply.errorMessage()));

    if (expectedMs < 0) {
        // Nothing jumps while the song plays on for a while.
        QTRY_VERIFY(player.mediaPlayer()->position() > 2500);
        QVERIFY(player.mediaPlayer()->position() < 5000);
        QVERIFY(!observer.seekedTo(ms));
    } else if (expectedIndex == 0) {
        QTRY_VERIFY(player.mediaPlayer()->position() >= expectedMs);
        // A jump made by any means is announced with Seeked.
        QTRY_VERIFY(observer.seekedTo(expectedMs));
    }
    QTRY_COMPARE(player.currentIndex(), expectedIndex);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
}

void TestNowPlayingMediaController::rateSnapsToTheOfferedSpeeds_data()
{
    // A requested rate and the offered speed it should turn into: 1.1 becomes 1.0, and 3.0 falls
    // back to 1.0.
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("speed");
    QTest::addRow("offered") << 1.5 << 1.5;
    QTest::addRow("between two") << 1.1 << 1.0;
    QTest::addRow("slowest") << 0.5 << 0.5;
    QTest::addRow("above the maximum") << 3.0 << 1.0;
}

void TestNowPlayingMediaController::rateSnapsToTheOfferedSpeeds()
{
    QFETCH(double, rate);
    QFETCH(double, speed);
    PlaylistManager player;
    queueSongs(player, 1);
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, nullptr, &cover);
    startPlaying(player, 0);

    BusObserver observer;
    // The rate is set like another program would: Properties.Set with the value wrapped in a
    // QDBusVariant.
    const QDBusMessage reply = call(
        observer.bus(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
        { playerInterface, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(rate)) });
    QVERIFY2(reply.type() != QDBusMessage::ErrorMessage, qPrintable(reply.errorMessage()));
    // The snapped speed is read back over the bus and must match the player's own speed and the
    // media player's rate.
    QTRY_COMPARE(property("Rate").toDouble(), speed);
    QCOMPARE(player.speed(), speed);
    QCOMPARE(player.mediaPlayer()->playbackRate(), speed);
}

void TestNowPlayingMediaController::raiseAndQuitAreHandedOn()
{
    PlaylistManager player;
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, nullptr, &cover);
    QSignalSpy raise(&controller, &NowPlayingMediaController::raiseRequested);
    QSignalSpy quit(&controller, &NowPlayingMediaController::quitRequested);
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    // The root interface carries the program's identity and desktop entry; no track list is
    // offered.
    QCOMPARE(property("Identity", root).toString(), QStringLiteral("Mirelo音乐"));
    QCOMPARE(property("DesktopEntry", root).toString(), QStringLiteral("org.mirelo.Mirelo"));
    QVERIFY(property("CanRaise", root).toBool() && property("CanQuit", root).toBool());
    QCOMPARE(property("HasTrackList", root), QVariant(false));
    BusObserver observer;
    // Raise and Quit only emit signals on the controller; acting on them is left to the rest of
    // the program.
    call(observer.bus(), root, QStringLiteral("Raise"));
    QTRY_COMPARE(raise.size(), 1);
    QCOMPARE(quit.size(), 0);
    call(observer.bus(), root, QStringLiteral("Quit"));
    QTRY_COMPARE(quit.size(), 1);
}

void TestNowPlayingMediaController::togetherControlsAskTheRoom_data()
{
    // Each row: the playerctl command, whether the song is paused first, and the room action the
    // command must send instead.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("pausedFirst");
    QTest::addColumn<int>("action");
    QTest::addRow("next") << "next" << false << int(RoomProtocol::Next);
    QTest::addRow("pause") << "pause" << false << int(RoomProtocol::Pause);
    QTest::addRow("play-pause") << "play-pause" << false << int(RoomProtocol::Pause);
    QTest::addRow("play") << "play" << true << int(RoomProtocol::Resume);
}

void TestNowPlayingMediaController::togetherControlsAskTheRoom()
{
    QFETCH(QString, command);
    QFETCH(bool, pausedFirst);
    QFETCH(int, action);
    ScriptedRoomServer server;
    // The scripted room server is picked up through this environment variable once the service
    // settings are reloaded.
    qputenv("MIRELO_ROOM_SERVER", server.address().toUtf8());
    ServiceSettings::reload();
    PlaylistManager player;
    queueSongs(player, 2);
    WebSocketClient room(&player, nullptr);
    NowPlayingCover cover(&player);
    NowPlayingMediaController controller(&player, &room, &cover);
    room.setUrl(QStringLiteral("8"), QStringLiteral("1001"));
    QTRY_COMPARE(room.connectionState(), WebSocketClient::Connected);
    // Once the room is connected, the player is in Together mode, where the room decides what
    // plays.
    QCOMPARE(player.type(), PlaylistManager::Together);

    const QJsonObject roomSong { { "songname", "房间歌" },
                                 { "songhash", "h1" },
                                 { "singername", "歌手1" },
                                 { "duration", "0:10" } };
    player.setTogetherPlaylist({ roomSong });
    SongInfo song = PlayerTest::song(QStringLiteral("房间歌"), QStringLiteral("h1"));
    // The room's song h1 is playing, so each later change can be told apart.
    player.playTogetherSongFromServer(song);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    if (pausedFirst) {
        player.pauseOrResume(true);
        QTRY_VERIFY(!PlayerTest::isPlaying(player));
    }
    // Previous and seeking are the room's to decide.
    QTRY_COMPARE(property("CanGoPrevious"), QVariant(false));
    QCOMPARE(property("CanSeek"), QVariant(false));
    QCOMPARE(property("CanGoNext"), QVariant(true));
    // Messages from joining the room are cleared, so only what the command sends is counted.
    server.clearReceived();

    DesktopTest::playerctl({ command });
    // Exactly one request of the expected kind reaches the room.
    QTRY_COMPARE(server.countAction(action), 1);
    // Until the room answers, the song plays on as it did.
    QCOMPARE(player.currentSonghash(), "h1");
    QCOMPARE(player.isPaused(), pausedFirst);
    QCOMPARE(PlayerTest::isPlaying(player), !pausedFirst);
    // previous and position are not offered in a room and must send nothing and move nothing.
    DesktopTest::playerctl({ "previous" });
    DesktopTest::playerctl({ "position", "5" });
    QCOMPARE(player.currentSonghash(), "h1");
    // Still under 5 s: the position request did not jump.
    QVERIFY(player.mediaPlayer()->position() < 5000);
    int requests = 0;
    for (int sent : { RoomProtocol::Next, RoomProtocol::PlayByHash, RoomProtocol::Pause,
                      RoomProtocol::Resume })
        requests += server.countAction(sent);
    // Of all four actions only the one request was sent, so previous and position added nothing.
    QCOMPARE(requests, 1);
}

void TestNowPlayingMediaController::unreachableBusIsLoggedOnce_data()
{
    // Either no session bus can be reached at all, or the MPRIS name is already owned by another
    // connection.
    QTest::addColumn<bool>("busReachable");
    QTest::addColumn<QString>("logged");
    QTest::addRow("no session bus") << false << "没有 D-Bus 会话总线";
    QTest::addRow("name taken") << true << "D-Bus 名称已被占用";
}

void TestNowPlayingMediaController::unreachableBusIsLoggedOnce()
{
    QFETCH(bool, busReachable);
    QFETCH(QString, logged);
    LogCapture log;
    const QString other = QStringLiteral("other-player");
    // The unreachable case connects by address to a socket path that does not exist. The reachable
    // case registers the MPRIS name on a second connection so it is taken.
    QDBusConnection bus = busReachable
        ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, other)
        : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/mirelo-bus"), other);
    if (busReachable)
        QVERIFY(bus.registerService(service));
    {
        auto controls = std::make_unique<MprisMediaControls>(
            busReachable ? QDBusConnection::sessionBus() : bus);
        // The controls are checked on their own first: not published, with the specific cause and
        // the general unavailability each logged once.
        QVERIFY(!controls->isPublished());
        QCOMPARE(log.matching(logged).size(), 1);
        QCOMPARE(log.matching("系统媒体控制不可用").size(), 1);

        // The player goes on as before.
        PlaylistManager player;
        queueSongs(player, 2);
        NowPlayingCover cover(&player);
        // The unpublished controls are then handed to the controller, which must still let the
        // player work.
        NowPlayingMediaController controller(&player, nullptr, &cover, std::move(controls));
        startPlaying(player, 0);
        player.playNext();
        QTRY_COMPARE(player.currentIndex(), 1);
        QTRY_VERIFY(PlayerTest::isPlaying(player));
    }
    // Still one line after the controller and controls are gone: building and tearing down added
    // no more logging.
    QCOMPARE(log.matching("系统媒体控制不可用").size(), 1);
    if (busReachable)
        QCOMPARE(QDBusConnection::sessionBus().interface()->serviceOwner(service).value(),
                 bus.baseService());
    // Dropped by name, so the next row starts without this connection.
    QDBusConnection::disconnectFromBus(other);
}

// Starts the private session bus before the test class is made, so every connection in these tests
// uses it.
MIRELO_DESKTOP_TEST_MAIN(TestNowPlayingMediaController)
#include "tst_nowplayingmediacontroller.moc"
