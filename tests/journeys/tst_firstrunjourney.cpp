#include "journeysupport.h"
#include "programdriver.h"
#include "serviceprocess.h"

#include <QJsonDocument>
#include <QtTest>

// A first start on an empty cache: the home page fills, a featured playlist
// is played whole, the queue and recently-played pages follow, the tray quits,
// and the next start brings the last song back paused where it was.
class TestFirstRunJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartPlayQuitAndRestore();

private:
    ServiceProcess m_service { { QStringLiteral("--quiet") } };
};

void TestFirstRunJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

void TestFirstRunJourney::firstStartPlayQuitAndRestore()
{
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());
    QVERIFY(QDir(d.cacheDir()).entryList(QDir::Files).isEmpty());

    // Home: six featured playlists and the top songs, with their names.
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("HomePage")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("playlistCard"), 10000, 5));
    QCOMPARE(d.shown(QStringLiteral("playlistCard"), 6), false);
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("topSongCard"), 10000, 11));
    QVERIFY(!d.value(QStringLiteral("topSongName"), QStringLiteral("text")).toString().isEmpty());
    const QString listName
        = d.value(QStringLiteral("playlistName"), QStringLiteral("text")).toString();
    QVERIFY(!listName.isEmpty());

    // Its detail page lists the tracks; play all starts the first one.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("playlistCard")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("PlaylistDetailPage")));
    QCOMPARE(d.value(QStringLiteral("detailName"), QStringLiteral("text")).toString(), listName);
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("detailTrackRow"), 10000, 2));
    const QJsonObject first
        = d.value(QStringLiteral("detailTrackRow"), QStringLiteral("track")).toObject();
    const QString hash = first.value(QLatin1String("songhash")).toString();
    const QString title = first.value(QLatin1String("songname")).toString();
    QVERIFY(!hash.isEmpty());
    const int tracks = d.value(QStringLiteral("detailTrackList"), QStringLiteral("count")).toInt();
    QVERIFY(tracks >= 3);

    JOURNEY_VERIFY(d, d.click(QStringLiteral("detailPlayAllButton")));
    JOURNEY_VERIFY(d, d.waitFor(Journey::player, QStringLiteral("currentSonghash"), hash));
    JOURNEY_VERIFY(d, d.waitFor(Journey::player, QStringLiteral("isPaused"), false));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("barTitle"), QStringLiteral("text"), title));
    QCOMPARE(d.value(Journey::player, QStringLiteral("playlistcount")).toInt(), tracks);
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       Journey::player, QStringLiteral("percent"),
                       [](const QJsonValue &v) { return v.toDouble() > 0.0; }, 15000));

    // A click in the middle of the progress bar seeks there; the bar's clock moves on.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("barProgressInput")));
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       Journey::player, QStringLiteral("percent"),
                       [](const QJsonValue &v) { return v.toDouble() >= 0.49; }, 10000));
    const QString clock = d.value(QStringLiteral("barPosition"), QStringLiteral("text")).toString();
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       QStringLiteral("barPosition"), QStringLiteral("text"),
                       [&clock](const QJsonValue &v) { return v.toString() != clock; }, 5000));

    // The queue page lists the playlist with the playing mark on the first row.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry4")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("LocalMusic")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("localMusicCount"), QStringLiteral("text"),
                             QStringLiteral("共%1首").arg(tracks)));
    QCOMPARE(d.value(QStringLiteral("localMusicRowTitle"), QStringLiteral("text")).toString(),
             title);
    QVERIFY(d.shown(QStringLiteral("localMusicRowPlaying")));

    // Recently played has the song on top.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry5")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("RecentlyPlayed")));
    JOURNEY_VERIFY(
        d, d.waitFor(QStringLiteral("recentCount"), QStringLiteral("text"), QStringLiteral("1首")));
    QCOMPARE(d.value(QStringLiteral("recentRowTitle"), QStringLiteral("text")).toString(), title);

    // Quit from the tray; the queue file holds the playlist.
    const double at = d.value(Journey::player, QStringLiteral("percent")).toDouble();
    JOURNEY_VERIFY(d, d.quitFromTray());
    QFile queueFile(QDir(d.cacheDir()).filePath(QStringLiteral("playlist_cache.json")));
    QVERIFY(queueFile.open(QIODevice::ReadOnly));
    QVERIFY(!QJsonDocument::fromJson(queueFile.readAll()).isNull());

    // The next start: the same song, paused where it was, half a second in.
    JOURNEY_VERIFY(d, d.restart());
    const QString early = d.value(Journey::player, QStringLiteral("currentSonghash")).toString();
    JOURNEY_VERIFY(d, d.waitFor(Journey::player, QStringLiteral("currentSonghash"), hash, 5000));
    const qint64 restoredAfter = d.sinceStart();
    qInfo("restored %lld ms after start (empty at first look: %s)", restoredAfter,
          early.isEmpty() ? "yes" : "no");
    QVERIFY(restoredAfter < 5000);
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("barTitle"), QStringLiteral("text"), title));
    QCOMPARE(d.value(Journey::player, QStringLiteral("isPaused")).toBool(), true);
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       Journey::player, QStringLiteral("percent"),
                       [at](const QJsonValue &v) { return qAbs(v.toDouble() - at) < 0.02; }, 5000));
    QCOMPARE(d.value(Journey::player, QStringLiteral("playlistcount")).toInt(), tracks);
    // Paused means paused: the position stays put.
    const double restored = d.value(Journey::player, QStringLiteral("percent")).toDouble();
    // Only time shows that the position stands still.
    QTest::qWait(600);
    QCOMPARE(d.value(Journey::player, QStringLiteral("percent")).toDouble(), restored);
    JOURNEY_VERIFY(d, d.quitFromTray());
}

QTEST_GUILESS_MAIN(TestFirstRunJourney)
#include "tst_firstrunjourney.moc"
