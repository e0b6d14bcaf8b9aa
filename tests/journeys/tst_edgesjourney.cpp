#include "journeysupport.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

using namespace Journey;

// Bad input at the edges: the program killed (-9) while it saves its queue,
// its settings or downloads a song must find whole files at its next start;
// a service answering nonsense on every endpoint must not bring it down.
class TestEdgesJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void killedWhileSavingQueueAndSettings();
    void killedWhileDownloading();
    void nonsenseFromEveryEndpoint_data();
    void nonsenseFromEveryEndpoint();

private:
    ServiceProcess m_service { { QStringLiteral("--quiet") } };
    QList<Song> m_songs;
};

namespace {

QJsonDocument readJson(const QString &path, bool *whole)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *whole = true; // absent is whole
        return {};
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    *whole = error.error == QJsonParseError::NoError;
    return document;
}

// Every data file parses, and the queue the program shows is the one on disk.
void checkFiles(ProgramDriver &d)
{
    const QDir cache(d.cacheDir());
    for (const char *name : { "playlist_cache.json", "recent_cache.json", "lyrics_config.json" }) {
        bool whole = false;
        readJson(cache.filePath(QString::fromLatin1(name)), &whole);
        QVERIFY2(whole, name);
    }
    bool whole = false;
    const QJsonDocument queue
        = readJson(cache.filePath(QStringLiteral("playlist_cache.json")), &whole);
    const int onDisk = queue.object().value(QLatin1String("playlist")).toArray().size();
    QCOMPARE(d.value(player, QStringLiteral("playlistcount")).toInt(), onDisk);
}

} // namespace

void TestEdgesJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_songs = albumSongs(m_service.baseUrl());
    QVERIFY(m_songs.size() >= 10);
}

void TestEdgesJourney::init()
{
    QVERIFY(m_service.resetFaults());
}

void TestEdgesJourney::killedWhileSavingQueueAndSettings()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill moments from seed %u", seed);
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    for (int round = 0; round < 3; ++round) {
        JOURNEY_VERIFY(d, d.start());
        checkFiles(d);

        // "Play all" rewrites the queue file once for every song it adds.
        JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("playlistCard"), 10000, round));
        JOURNEY_VERIFY(d, d.click(QStringLiteral("playlistCard"), round));
        JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("detailTrackRow"), 10000, 2));
        JOURNEY_VERIFY(d, d.click(QStringLiteral("detailPlayAllButton")));
        QTest::qWait(int(random.bounded(30)));
        d.kill9();
        QVERIFY(d.waitForExit(5000));
        QCOMPARE(d.exitCode(), -1);

        // The theme button rewrites the settings file at every press.
        JOURNEY_VERIFY(d, d.start());
        checkFiles(d);
        for (int press = 0; press < 6; ++press)
            JOURNEY_VERIFY(d, d.click(QStringLiteral("themeButton")));
        QTest::qWait(int(random.bounded(15)));
        d.kill9();
        QVERIFY(d.waitForExit(5000));
    }
    JOURNEY_VERIFY(d, d.start());
    checkFiles(d);
    // The theme shown is the one in the file.
    bool whole = false;
    const QJsonDocument config
        = readJson(QDir(d.cacheDir()).filePath(QStringLiteral("lyrics_config.json")), &whole);
    if (config.isObject())
        QCOMPARE(d.value(QStringLiteral("$lyricsConfig"), QStringLiteral("isDark")),
                 config.object().value(QLatin1String("isDark")));
    JOURNEY_VERIFY(d, d.quitFromTray());
}

void TestEdgesJourney::killedWhileDownloading()
{
    const Song song = songOfAtLeast(m_songs, 80);
    QVERIFY(!song.hash.isEmpty());
    const QByteArray audio = streamBytes(m_service.baseUrl(), song.hash);
    QVERIFY(m_service.setFaults({ { "stream-rate", QString::number(audio.size() / 8) } }));

    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());
    JOURNEY_VERIFY(d, searchAndPlay(d, song));
    JOURNEY_VERIFY(d, waitPlaying(d));
    QVERIFY(d.value(player, QStringLiteral("downloadProgress")).toDouble() < 0.9);
    d.kill9();
    QVERIFY(d.waitForExit(5000));
    // The half-done download is not a cached song.
    QVERIFY(!QFile::exists(QDir(d.cacheDir()).filePath(song.cacheName())));

    // The next start has the song in its queue; played from there, it is fetched whole.
    QVERIFY(m_service.resetFaults());
    JOURNEY_VERIFY(d, d.start());
    checkFiles(d);
    QCOMPARE(d.value(player, QStringLiteral("playlistcount")).toInt(), 1);
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry4")));
    JOURNEY_VERIFY(
        d, d.waitFor(QStringLiteral("localMusicRowTitle"), QStringLiteral("text"), song.title));
    JOURNEY_VERIFY(d, d.hover(QStringLiteral("localMusicRow0")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("localMusicPlayNow")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("localMusicPlayNow")));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("currentSonghash"), song.hash));
    JOURNEY_VERIFY(d, waitPlaying(d));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(d.cacheDir()).filePath(song.cacheName())), 15000);
    QFile file(QDir(d.cacheDir()).filePath(song.cacheName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), audio);
    JOURNEY_VERIFY(d, d.quitFromTray());
}

void TestEdgesJourney::nonsenseFromEveryEndpoint_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addRow("html page") << QStringLiteral("notjson");
    QTest::addRow("empty body") << QStringLiteral("empty");
    QTest::addRow("wrong types") << QStringLiteral("garbage");
}

void TestEdgesJourney::nonsenseFromEveryEndpoint()
{
    QFETCH(QString, mode);
    QVERIFY(m_service.setFaults({ { "fail", QStringLiteral("*=") + mode } }));
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());
    const auto alive = [&d] {
        return d.isRunning()
            && d.command({ { "cmd", "ping" } }).value("pid").toInteger() == d.pid();
    };

    // Home: no featured playlist can be made of it (or, from nonsense, cards without content).
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("HomePage")));
    // Cards that must not show announce nothing: only time shows it.
    QTest::qWait(500);
    if (mode != QLatin1String("garbage"))
        QCOMPARE(d.shown(QStringLiteral("playlistCard")), false);

    // Search: the empty state, and any row that shows up can be pressed.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("searchField")));
    JOURNEY_VERIFY(d, d.type(QStringLiteral("searchField"), QStringLiteral("集"), true));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("SearchresultPage")));
    if (mode != QLatin1String("garbage")) {
        JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("emptyState")));
    } else if (d.shown(QStringLiteral("resultRow"))) {
        JOURNEY_VERIFY(d, d.hover(QStringLiteral("resultRow")));
        if (d.shown(QStringLiteral("playNowButton")))
            JOURNEY_VERIFY(d, d.click(QStringLiteral("playNowButton")));
    }
    JOURNEY_VERIFY(d, alive());

    // A song known from before: its address, lyric and audio are nonsense too.
    JOURNEY_VERIFY(d,
                   d.call(player, QStringLiteral("addandplay"),
                          { m_songs.at(3).title, m_songs.at(3).hash, m_songs.at(3).singer,
                            QString(), QString(), QStringLiteral("01:30") })
                       .isNull());
    // A crash has no event of its own: give the bad reply time to arrive.
    QTest::qWait(1500);
    JOURNEY_VERIFY(d, alive());
    QVERIFY(!QFile::exists(QDir(d.cacheDir()).filePath(m_songs.at(3).cacheName()))
            || mode == QLatin1String("garbage"));

    // Login, the update check and the account pages.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("avatarButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("mobileField")));
    JOURNEY_VERIFY(d, d.type(QStringLiteral("mobileField"), QStringLiteral("13800138000")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("sendCodeButton")));
    JOURNEY_VERIFY(d, d.type(QStringLiteral("codeField"), QStringLiteral("123456"), true));
    // A crash has no event of its own: give the bad reply time to arrive.
    QTest::qWait(500);
    JOURNEY_VERIFY(d, alive());
    QCOMPARE(d.value(QStringLiteral("$userManager"), QStringLiteral("isLoggedIn")).toBool(), false);
    JOURNEY_VERIFY(d, d.click(QStringLiteral("loginCloseButton")));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("loginPopup"), QStringLiteral("visible"), false));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("updateCheckButton")));
    // A crash has no event of its own: give the bad reply time to arrive.
    QTest::qWait(500);
    JOURNEY_VERIFY(d, alive());
    if (d.shown(QStringLiteral("updateDialog")))
        JOURNEY_VERIFY(d, d.click(QStringLiteral("secondaryButton")));
    for (const char *entry : { "navEntry3", "navEntry4", "navEntry5", "navEntry1", "navEntry0" }) {
        JOURNEY_VERIFY(d, d.click(QString::fromLatin1(entry)));
        JOURNEY_VERIFY(d, alive());
    }
    checkFiles(d);
    JOURNEY_VERIFY(d, d.quitFromTray());
}

QTEST_GUILESS_MAIN(TestEdgesJourney)
#include "tst_edgesjourney.moc"
