#include "journeysupport.h"
#include "serviceprocess.h"

#include <QtTest>

using namespace Journey;

// Songs over a bad network: a slow stream plays before its download ends and
// waits (buffering) after a seek ahead of the download; a stream that breaks
// off is repaired and plays on; a song that cannot be fetched at all is skipped.
class TestStreamJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void slowStreamPlaysBuffersAndResumes();
    void brokenStreamIsRepaired();
    void unfetchableSongIsSkipped();

private:
    QString cachePath(const Song &song) const
    {
        return QDir(m_driver.cacheDir()).filePath(song.cacheName());
    }

    ServiceProcess m_service { { QStringLiteral("--quiet") } };
    ProgramDriver m_driver;
    QList<Song> m_songs;
};

void TestStreamJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_songs = albumSongs(m_service.baseUrl());
    QVERIFY(m_songs.size() >= 10);
    m_driver.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(m_driver, m_driver.start());
}

void TestStreamJourney::init()
{
    QVERIFY(m_service.resetFaults());
    QVERIFY(m_driver.isRunning());
}

void TestStreamJourney::slowStreamPlaysBuffersAndResumes()
{
    ProgramDriver &d = m_driver;
    const Song song = songOfAtLeast(m_songs, 80);
    QVERIFY(!song.hash.isEmpty());
    const QByteArray audio = streamBytes(m_service.baseUrl(), song.hash);
    QVERIFY(audio.size() > 1000000);
    // The whole download takes about eight seconds.
    QVERIFY(m_service.setFaults({ { "stream-rate", QString::number(audio.size() / 8) } }));

    JOURNEY_VERIFY(d, searchAndPlay(d, song));
    JOURNEY_VERIFY(d, waitPlaying(d));
    const double downloaded = d.value(player, QStringLiteral("downloadProgress")).toDouble();
    QVERIFY2(downloaded < 0.9, qPrintable(QString::number(downloaded)));
    QVERIFY(!QFile::exists(cachePath(song)));

    // A seek ahead of the download waits for it, then plays on from there.
    JOURNEY_VERIFY(d, d.clickAt(QStringLiteral("barProgressInput"), 0.92, 0.5));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("isBuffering"), true, 3000));
    QVERIFY(d.value(player, QStringLiteral("downloadProgress")).toDouble() < 0.92);
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("isBuffering"), false, 15000));
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       player, QStringLiteral("percent"),
                       [](const QJsonValue &v) { return v.toDouble() > 0.93; }, 10000));
    QCOMPARE(d.value(player, QStringLiteral("isPaused")).toBool(), false);

    // The finished download is the whole song, kept in the cache.
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("downloadProgress"), 1.0, 15000));
    QTRY_VERIFY(QFile::exists(cachePath(song)));
    QFile file(cachePath(song));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), audio);
}

void TestStreamJourney::brokenStreamIsRepaired()
{
    ProgramDriver &d = m_driver;
    const Song song = songOfAtLeast(m_songs, 100);
    QVERIFY(!song.hash.isEmpty());
    // Every transfer breaks off after 700000 bytes, at a pace the test can follow.
    QVERIFY(m_service.setFaults({ { "stream-rate", "250000" }, { "stream-cut-after", "700000" } }));
    const int logStart = d.log(1 << 30).size();

    JOURNEY_VERIFY(d, searchAndPlay(d, song));
    JOURNEY_VERIFY(d, waitPlaying(d));
    QDeadlineTimer deadline(15000);
    while (!d.log(1 << 30).mid(logStart).contains(QStringLiteral("边下边播的下载中断"))
           && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY2(!deadline.hasExpired(), qPrintable(d.log(3000)));
    // The network is back.
    QVERIFY(m_service.resetFaults());

    // The song plays on from its stream address, also beyond the break.
    JOURNEY_VERIFY(d, waitPlaying(d));
    QCOMPARE(d.value(player, QStringLiteral("currentSonghash")).toString(), song.hash);
    JOURNEY_VERIFY(d, d.clickAt(QStringLiteral("barProgressInput"), 0.7, 0.5));
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       player, QStringLiteral("percent"),
                       [](const QJsonValue &v) { return v.toDouble() > 0.7; }, 10000));
    JOURNEY_VERIFY(d, waitPlaying(d));
    QCOMPARE(d.value(player, QStringLiteral("currentSonghash")).toString(), song.hash);
    // The broken transfer never became a cache file.
    const QFileInfo cached(cachePath(song));
    if (cached.exists())
        QCOMPARE(cached.size(), streamBytes(m_service.baseUrl(), song.hash).size());
}

void TestStreamJourney::unfetchableSongIsSkipped()
{
    ProgramDriver &d = m_driver;
    // A short song in the cache, then one whose audio the service no longer has.
    const Song cachedSong = m_songs.first();
    JOURNEY_VERIFY(d, searchAndPlay(d, cachedSong));
    JOURNEY_VERIFY(d, waitPlaying(d));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePath(cachedSong)), 10000);
    Song lost;
    for (const Song &song : std::as_const(m_songs)) {
        if (lost.hash.isEmpty() && song.seconds > 40 && !QFile::exists(cachePath(song)))
            lost = song;
    }
    QVERIFY(!lost.hash.isEmpty());
    QVERIFY(m_service.setFaults({ { "fail", "stream=http404" } }));

    // The queue holds the lost song, then the cached one; the lost one is played.
    JOURNEY_VERIFY(d, d.call(player, QStringLiteral("clearPlaylist")).isNull());
    JOURNEY_VERIFY(d, searchAndQueue(d, lost));
    JOURNEY_VERIFY(d, searchAndQueue(d, cachedSong));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry4")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("localMusicRow0")));
    JOURNEY_VERIFY(d, d.hover(QStringLiteral("localMusicRow0")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("localMusicPlayNow")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("localMusicPlayNow")));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("currentSonghash"), lost.hash));

    // The player gives the lost song up and makes the cached one ready,
    // paused; the play button plays it.
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("currentSonghash"), cachedSong.hash, 10000));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("barTitle"), QStringLiteral("text"), cachedSong.title));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("isPaused"), true));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("barPlay")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("barPlay")));
    JOURNEY_VERIFY(d, waitPlaying(d));
    QVERIFY(!QFile::exists(cachePath(lost)));
    const QStringList parts
        = QDir(d.cacheDir()).entryList({ QStringLiteral("*.part") }, QDir::Files);
    QVERIFY2(parts.isEmpty(), qPrintable(parts.join(", ")));
}

QTEST_GUILESS_MAIN(TestStreamJourney)
#include "tst_streamjourney.moc"
