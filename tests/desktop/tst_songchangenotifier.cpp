// Song-change notifications, received by a notification server of the
// test's own on the session bus while songs play into the null sink.
#include "app/nowplayingcover.h"
#include "app/songchangenotifier.h"
#include "desktoptest.h"
#include "mp3fixture.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QSignalSpy>

namespace {

// org.freedesktop.Notifications as a desktop offers it, recording each call.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One recorded Notify call. replacesId is what the client sent and id is what the server
    // answered, so a later call's replacesId can be checked against an earlier call's id.
    struct Call
    {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QVariantMap hints;
        uint id;
    };

    // Opens a session-bus connection of its own under the name "notifications". The destructor
    // closes it by that same name, which releases the service name so the next test's server can
    // claim it again.
    NotificationServer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("notifications")))
    {
    }
    ~NotificationServer() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
    }

    bool start()
    {
        // The object is exported before the well-known name is claimed, so no caller can find the
        // name while the path does not answer yet. ExportAllSlots makes Notify callable. The
        // result is false if either step fails, for instance when the name is already owned on
        // this bus.
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // Appended in arrival order. Calls come in through the event loop, so the tests poll its size
    // with the QTRY macros instead of reading it at once.
    QList<Call> calls;

public slots:
    // A nonzero replaces_id is handed back as the id; otherwise a new id comes from the counter.
    // Example: a first call with 0 returns 41, and a later call with replaces_id 41 returns 41
    // again and leaves the counter alone.
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expire_timeout)
    {
        Q_UNUSED(actions)
        Q_UNUSED(expire_timeout)
        const uint id = replaces_id != 0 ? replaces_id : ++m_lastId;
        calls.append({ app_name, replaces_id, app_icon, summary, body, hints, id });
        return id;
    }

private:
    QDBusConnection m_bus;
    // Pre-incremented before use, so the first new id is 41 and is never 0, which in replacesId
    // means nothing to replace.
    uint m_lastId = 40;
};

} // namespace

class TestSongChangeNotifier : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachNewSongReplacesTheLastNotification();
    void silentWhenOffOrTheSongStays_data();
    void silentWhenOffOrTheSongStays();

private:
    // Songs "歌0".."歌2" (hashes h0...) in the cache; h0 and h2 have covers
    // served over HTTP.
    void queueSongs(PlaylistManager &player);

    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<StreamingHttpServer> m_server;
    std::unique_ptr<NotificationServer> m_notifications;
};

void TestSongChangeNotifier::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    m_server = std::make_unique<StreamingHttpServer>();
    m_notifications = std::make_unique<NotificationServer>();
    // Fails the test at once if the notification service name cannot be claimed on the session
    // bus.
    QVERIFY(m_notifications->start());
}

void TestSongChangeNotifier::cleanup()
{
    // Objects are released in reverse order of creation; the notification server goes first so its
    // bus name is free before the next init.
    m_notifications.reset();
    m_server.reset();
    m_cache.reset();
}

void TestSongChangeNotifier::queueSongs(PlaylistManager &player)
{
    // The tone is generated once and shared by all three songs and by both test functions.
    static const QByteArray audio = Mp3Fixture::tone(6);
    for (int i = 0; i < 3; ++i) {
        const QString hash = QStringLiteral("h%1").arg(i);
        const SongInfo song = PlayerTest::song(QStringLiteral("歌%1").arg(i), hash,
                                               QStringLiteral("歌手%1").arg(i));
        PlayerTest::writeCacheFile(song, audio);
        QString cover;
        // Song 1 gets no route and an empty cover string, which the first test uses to check a
        // notification without a picture.
        if (i != 1) {
            QImage picture(64, 64, QImage::Format_RGB32);
            // Red is 20 * i, so h0 becomes (0, 100, 200) and h2 becomes (40, 100, 200). The tests
            // read these colours back from the notification's image file.
            picture.fill(QColor(20 * i, 100, 200));
            StreamingHttpServer::Route route;
            route.contentType = "image/png";
            route.body = TestSupport::pngBytes(picture);
            cover = m_server->url("/cover/" + hash + ".png");
            m_server->setRoute("/cover/" + hash + ".png", route);
        }
        player.addSong(song.title, hash, song.singername, cover, QString(), song.duration);
    }
}

void TestSongChangeNotifier::eachNewSongReplacesTheLastNotification()
{
    PlaylistManager player;
    queueSongs(player);
    NowPlayingCover cover(&player);
    SongChangeNotifier notifier(&player, &cover);
    // The notifier starts disabled, so it must be switched on before the first song plays.
    QVERIFY(!notifier.isEnabled());
    notifier.setEnabled(true);

    player.playSongbyindex(0);
    QTRY_COMPARE(m_notifications->calls.size(), 1);
    const NotificationServer::Call first = m_notifications->calls.at(0);
    QCOMPARE(first.appName, QStringLiteral("Mirelo音乐"));
    QCOMPARE(first.summary, QStringLiteral("歌0"));
    QCOMPARE(first.body, QStringLiteral("歌手0"));
    // Nothing is on screen yet, so the first call replaces nothing. Its returned id is what every
    // later call must carry.
    QCOMPARE(first.replacesId, 0u);
    QCOMPARE(first.appIcon, QStringLiteral("org.mirelo.Mirelo"));
    // The image-path hint must be a local file URL. Pixel (5, 5) of that file proves it is h0's
    // picture.
    const QUrl image(first.hints.value("image-path").toString());
    QVERIFY2(image.isLocalFile(), qPrintable(image.toString()));
    QCOMPARE(QImage(image.toLocalFile()).pixelColor(5, 5), QColor(0, 100, 200));

    // A song without a cover is announced without a picture.
    player.playNext();
    QTRY_COMPARE(m_notifications->calls.size(), 2);
    QCOMPARE(m_notifications->calls.at(1).summary, QStringLiteral("歌1"));
    // The server hands back the replaced id unchanged, so the third call must still name first.id.
    QCOMPARE(m_notifications->calls.at(1).replacesId, first.id);
    QVERIFY(!m_notifications->calls.at(1).hints.contains("image-path"));

    player.playNext();
    QTRY_COMPARE(m_notifications->calls.size(), 3);
    QCOMPARE(m_notifications->calls.at(2).summary, QStringLiteral("歌2"));
    QCOMPARE(m_notifications->calls.at(2).replacesId, first.id);
    QCOMPARE(
        QImage(
            QUrl(m_notifications->calls.at(2).hints.value("image-path").toString()).toLocalFile())
            .pixelColor(5, 5),
        QColor(40, 100, 200));
}

// Two rows in which the second playSongbyindex must stay silent: notifications off with a
// different song, or on with the same index 0 again.
void TestSongChangeNotifier::silentWhenOffOrTheSongStays_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("secondSong");
    QTest::addRow("off") << false << 1;
    QTest::addRow("the same song again") << true << 0;
}

void TestSongChangeNotifier::silentWhenOffOrTheSongStays()
{
    QFETCH(bool, enabled);
    QFETCH(int, secondSong);
    PlaylistManager player;
    queueSongs(player);
    NowPlayingCover cover(&player);
    SongChangeNotifier notifier(&player, &cover);
    QSignalSpy enabledChanged(&notifier, &SongChangeNotifier::enabledChanged);
    // Setting the same value twice must signal at most once. In the "off" row false is already the
    // default, so no signal is expected at all.
    notifier.setEnabled(enabled);
    notifier.setEnabled(enabled);
    QCOMPARE(enabledChanged.size(), enabled ? 1 : 0);
    // The number of notifications expected once song 0 is playing.
    const int before = enabled ? 1 : 0;

    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QTRY_COMPARE(m_notifications->calls.size(), before);
    player.playSongbyindex(secondSong);
    QTRY_COMPARE(player.currentIndex(), secondSong);
    // Waits until the index and the settled cover both match the current song. Any notification
    // the second choice could cause has then had its chance to arrive, and it would show up as an
    // extra call at the end.
    QTRY_VERIFY(cover.isSettled() && cover.songhash() == player.currentSonghash());

    // The song after it is announced, and no other notification came first.
    notifier.setEnabled(true);
    player.playSongbyindex(2);
    // Exactly one more call must arrive, and it must be for song 2.
    QTRY_COMPARE(m_notifications->calls.size(), before + 1);
    QCOMPARE(m_notifications->calls.constLast().summary, QStringLiteral("歌2"));
}

MIRELO_DESKTOP_TEST_MAIN(TestSongChangeNotifier)
#include "tst_songchangenotifier.moc"
