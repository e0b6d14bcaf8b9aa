/*
 * Plays MP3 fixtures through PlaylistManager, via PlayerTestPeer, into a null sink while a
 * scripted StreamingHttpServer answers the song-URL request and serves the audio with a chosen
 * chunk size, pacing, hold point, cut point or missing length. serveSong sets both routes for one
 * hash: the JSON answer names the audio path, which the player then downloads into the cache while
 * it plays. init points the player at the server and a fresh cache directory, and cleanup drops
 * both so each test starts empty. Tests watch progress, pause and buffering signals, the media
 * player's source and position, the files in the cache, and the server's request counts.
 * CacheStreamer::startBytes is also checked on its own against a simulated download at a steady
 * rate.
 */
#include "core/durationtext.h"
#include "core/servicesettings.h"
#include "core/songinfo.h"
#include "favorites/songsaver.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/cachestreamer.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "playertestpeer.h"
#include "serviceprocess.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <limits>

// Songs reach the player from the cache, or from a download that is played
// while it is still being written: real playback into the null sink, real
// HTTP from a scripted server.
class TestStreamPlayback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cachedSongPlaysWithoutDownload();
    void slowSongStartsAtThresholdAndCompletes();
    void startBytes_data();
    void startBytes();
    void songOfKnownLengthStartsOnceTheRestKeepsAhead();
    void catchingUpWithDownloadBuffersAndResumes();
    void replyWithoutLengthNeverBuffers();
    void smallSongStartsWhenDownloadEnds();
    void otherSongChosenMidDownload();
    void cutOffDownloadLeavesNoCacheFile();
    void unusableInput_data();
    void unusableInput();
    void chosenSongIsShownBeforeItPlays_data();
    void chosenSongIsShownBeforeItPlays();
    void songPlaysOnlyItsOwnCacheFile_data();
    void songPlaysOnlyItsOwnCacheFile();
    void uncreatableCacheFileLeavesSongPaused();
    void stalledDownloadIsRepaired_data();
    void stalledDownloadIsRepaired();
    void downloadWithoutLengthIsCachedOnlyWhenWhole_data();
    void downloadWithoutLengthIsCachedOnlyWhenWhole();

private:
    void serveSong(const QString &hash, const QString &audioPath,
                   const StreamingHttpServer::Route &route);
    // Lists plain files only, so tests can look for leftover ".part" files.
    QStringList cacheEntries() const
    {
        return QDir(m_cache->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<StreamingHttpServer> m_server;
};

void TestStreamPlayback::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    m_server = std::make_unique<StreamingHttpServer>();
    PlayerTest::useService(*m_server);
}

void TestStreamPlayback::cleanup()
{
    m_server.reset();
    m_cache.reset();
}

void TestStreamPlayback::serveSong(const QString &hash, const QString &audioPath,
                                   const StreamingHttpServer::Route &route)
{
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    // The answer is a compact JSON object whose "url" array holds the absolute address of the
    // audio route.
    answer.body = QJsonDocument(QJsonObject { { "url", QJsonArray { m_server->url(audioPath) } } })
                      .toJson(QJsonDocument::Compact);
    // The route key includes the query, so each hash gets its own answer.
    m_server->setRoute("/api/song/url?hash=" + hash, answer);
    m_server->setRoute(audioPath, route);
}

void TestStreamPlayback::cachedSongPlaysWithoutDownload()
{
    const SongInfo song = PlayerTest::song("缓存", "cached");
    // With a cache file already present, the player must use it and never reach the server.
    PlayerTest::writeCacheFile(song, Mp3Fixture::tone(3));
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(3);
    serveSong("cached", "/audio/cached.mp3", audio);

    PlayerTestPeer player;
    QSignalSpy progress(&player, &PlaylistManager::downloadProgressChanged);
    player.addandplay(song.title, song.songhash, song.singername, "", "", "");

    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(!player.isPaused());
    // Progress is 1.0 at once and never signals, because nothing downloads.
    QCOMPARE(player.downloadProgress(), 1.0);
    QTRY_VERIFY(player.mediaPlayer()->position() > 300);
    QCOMPARE(player.mediaPlayer()->source(), QUrl::fromLocalFile(AudioCache::filePath(song)));
    QCOMPARE(m_server->requestCount("/api/song/url"), 0);
    QCOMPARE(m_server->requestCount("/api/song/url?hash=cached"), 0);
    QCOMPARE(m_server->requestCount("/audio/cached.mp3"), 0);
    QCOMPARE(progress.count(), 0);
    // The played song is recorded in the recent list.
    QCOMPARE(player.recentPlaylist().value(0).songhash, QStringLiteral("cached"));
}

void TestStreamPlayback::slowSongStartsAtThresholdAndCompletes()
{
    // 100 s at 320 kbit/s: 4 MB, sent at about 1.6 MB/s.
    const QByteArray mp3 = Mp3Fixture::tone(100, 320);
    // The size confirms the 320 kbit/s fixture is large enough to cross the start threshold well
    // before it ends.
    QVERIFY(mp3.size() > 3900000);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.chunkSize = 32768;
    audio.intervalMs = 20;
    serveSong("big", "/audio/big.mp3", audio);
    // The title holds a slash and the singer a backslash; the cache file must still be named after
    // the hash, as checked below.
    const SongInfo song = PlayerTest::song("AC/DC: 大歌", "big", "歌手\\乐队");

    PlayerTestPeer player;
    QList<double> progress;
    connect(&player, &PlaylistManager::downloadProgressChanged, this,
            [&] { progress.append(player.downloadProgress()); });
    qint64 receivedAtStart = -1;
    qint64 onDiskAtStart = -1;
    // Records bytes received, and the size of the single ".part" file, at the first moment
    // playback unpauses.
    connect(&player, &PlaylistManager::isPausedChanged, this, [&] {
        if (!player.isPaused() && receivedAtStart < 0) {
            receivedAtStart = player.bytesReceived();
            const QStringList parts = QDir(m_cache->path()).entryList({ "*.part" }, QDir::Files);
            if (parts.size() == 1)
                onDiskAtStart = QFileInfo(m_cache->filePath(parts.first())).size();
        }
    });
    QSignalSpy status(player.mediaPlayer(), &QMediaPlayer::mediaStatusChanged);

    player.addandplay(song.title, song.songhash, song.singername, "", "", "");
    QTRY_VERIFY_WITH_TIMEOUT(receivedAtStart >= 0, 10000);
    // Playback starts from the partial file after at least 512000 bytes, before the whole song has
    // arrived and before the final cache file exists.
    QVERIFY2(receivedAtStart >= 512000, qPrintable(QString::number(receivedAtStart)));
    QVERIFY(onDiskAtStart >= 512000);
    QVERIFY(receivedAtStart < mp3.size());
    QVERIFY(player.downloadProgress() < 1.0);
    QVERIFY(!QFile::exists(AudioCache::filePath(song)));

    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 15000);
    QCOMPARE(player.bytesReceived(), qint64(mp3.size()));
    // Progress reads 1.0 while nothing downloads, drops to 0.0 when the download starts, and then
    // only rises, with more than 20 updates.
    QCOMPARE(progress.mid(0, 2), (QList<double> { 1.0, 0.0 }));
    QVERIFY(std::is_sorted(progress.begin() + 1, progress.end()));
    QVERIFY(progress.size() > 20);
    QFile file(AudioCache::filePath(song));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The finished cache file holds exactly the served bytes and is named after the hash.
    QCOMPARE(file.readAll(), mp3);
    QCOMPARE(QFileInfo(file.fileName()).fileName(), QStringLiteral("big.mp3"));

    QVERIFY(PlayerTest::isPlaying(player));
    const qint64 before = player.mediaPlayer()->position();
    QTRY_VERIFY(player.mediaPlayer()->position() > before + 300);
    // The player never reached the end of the growing file while the download was still running.
    for (const auto &args : status)
        QVERIFY(args.first().value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);
    // One request only: the song is never downloaded again.
    QCOMPARE(m_server->requestCount("/audio/big.mp3"), 1);
}

void TestStreamPlayback::startBytes_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<double>("bytesPerSecond");
    // "ceiling", "floor" or "early": below the ceiling, and a download that
    // keeps its measured rate never makes playback pause.
    QTest::addColumn<QString>("expected");
    // 3391488 bytes over 211862 ms is about 16000 bytes a second of playback, so 17408 B/s is only
    // about 1.09 times that, 20480 about 1.28 times, and 32768 about twice.
    const qint64 song = 3391488;
    const qint64 songMs = 211862;
    // Without a size, a length or a measured rate the full ceiling is needed.
    QTest::addRow("size unknown") << qint64(0) << songMs << 262144.0 << "ceiling";
    QTest::addRow("length unknown") << song << qint64(-1) << 262144.0 << "ceiling";
    QTest::addRow("rate unknown") << song << songMs << 0.0 << "ceiling";
    QTest::addRow("256 KB/s") << song << songMs << 262144.0 << "early";
    QTest::addRow("32 KB/s, twice the playback rate") << song << songMs << 32768.0 << "early";
    QTest::addRow("20 KB/s, a quarter above the playback rate")
        << song << songMs << 20480.0 << "early";
    QTest::addRow("17 KB/s, too close to the playback rate to count on")
        << song << songMs << 17408.0 << "ceiling";
    QTest::addRow("8 KB/s, below the playback rate") << song << songMs << 8192.0 << "ceiling";
    // A 200000-byte song gets the floor.
    QTest::addRow("small song") << qint64(200000) << qint64(12000) << 262144.0 << "floor";
    // At 1e8 B/s the ceiling arrives at once, so the answer stays at the ceiling.
    QTest::addRow("loopback: the ceiling arrives at once") << song << songMs << 1e8 << "ceiling";
    QTest::addRow("10 MB song, 25 KB/s")
        << qint64(10485760) << qint64(600000) << 25600.0 << "early";
    QTest::addRow("20 MB song, fast link: the margin alone is above the ceiling")
        << qint64(20971520) << qint64(524000) << 2e6 << "ceiling";
}

void TestStreamPlayback::startBytes()
{
    QFETCH(qint64, total);
    QFETCH(qint64, durationMs);
    QFETCH(double, bytesPerSecond);
    QFETCH(QString, expected);
    const qint64 start = CacheStreamer::startBytes(total, durationMs, bytesPerSecond);
    if (expected == QLatin1String("ceiling")) {
        QCOMPARE(start, CacheStreamer::startThreshold);
        return;
    }
    if (expected == QLatin1String("floor")) {
        QCOMPARE(start, CacheStreamer::startFloor);
        return;
    }
    // An early start must lie between the floor, inclusive, and the ceiling, exclusive.
    QVERIFY2(start >= CacheStreamer::startFloor && start < CacheStreamer::startThreshold,
             qPrintable(QString::number(start)));
    // Playback from the moment the player starts, against a download that
    // keeps its rate: never within the pause margin before it is complete.
    const double seconds = static_cast<double>(durationMs) / 1000.0;
    // Steps through the song every 50 ms; the bytes on disk are start plus the rate times the time
    // played plus the player's start-up time, during which the download keeps running.
    for (double t = 0; t < seconds; t += 0.05) {
        const double received = static_cast<double>(start)
            + bytesPerSecond * (t + static_cast<double>(CacheStreamer::playerStartMs) / 1000.0);
        if (received >= static_cast<double>(total))
            break;
        const double progress = received / static_cast<double>(total);
        // The share of the song played must stay below the share downloaded less pauseMargin until
        // the download is complete; at 32 KB/s the downloaded share grows about twice as fast as
        // the played one, so the gap only widens.
        QVERIFY2(t / seconds < progress - CacheStreamer::pauseMargin,
                 qPrintable(QStringLiteral("%1 s in, %2 on disk").arg(t).arg(received)));
    }
}

void TestStreamPlayback::songOfKnownLengthStartsOnceTheRestKeepsAhead()
{
    // 100 s at 320 kbit/s: 4 MB, sent at about 1.6 MB/s, 13 times the playback rate.
    const QByteArray mp3 = Mp3Fixture::tone(100, 320);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.chunkSize = 32768;
    audio.intervalMs = 20;
    serveSong("known", "/audio/known.mp3", audio);

    PlayerTestPeer player;
    qint64 receivedAtStart = -1;
    connect(&player, &PlaylistManager::isPausedChanged, this, [&] {
        if (!player.isPaused() && receivedAtStart < 0)
            receivedAtStart = player.bytesReceived();
    });
    bool everBuffering = false;
    connect(&player, &PlaylistManager::isBufferingChanged, this,
            [&] { everBuffering = everBuffering || player.isBuffering(); });
    // The duration text gives startBytes a length to work with, so the start can come before the
    // ceiling.
    player.addandplay("已知长度", "known", "歌手", "", "", "01:40");
    QTRY_VERIFY_WITH_TIMEOUT(receivedAtStart >= 0, 10000);
    QVERIFY2(receivedAtStart >= CacheStreamer::startFloor
                 && receivedAtStart < CacheStreamer::startThreshold,
             qPrintable(QString::number(receivedAtStart)));

    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 15000);
    // A download far faster than playback never makes it buffer.
    QVERIFY(!everBuffering);
    QVERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() > 1000);
}

void TestStreamPlayback::catchingUpWithDownloadBuffersAndResumes()
{
    // 16 s at 320 kbit/s (640 kB), held at 600 kB (93.75 %).
    const QByteArray mp3 = Mp3Fixture::tone(16, 320);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    // The server stops sending at 600000 bytes until release is called.
    audio.holdAt = 600000;
    serveSong("slow", "/audio/slow.mp3", audio);

    PlayerTestPeer player;
    QList<bool> buffering;
    connect(&player, &PlaylistManager::isBufferingChanged, this, [&] {
        // Only changes are recorded, so the list must read exactly false, true, false.
        if (buffering.isEmpty() || buffering.last() != player.isBuffering())
            buffering.append(player.isBuffering());
    });
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    QSignalSpy status(player.mediaPlayer(), &QMediaPlayer::mediaStatusChanged);
    player.addandplay("慢", "slow", "歌手", "", "", "");
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    QTRY_COMPARE(player.bytesReceived(), qint64(600000));
    QTRY_VERIFY(player.mediaPlayer()->duration() > 15000);

    // Seeking to 80 % leaves under 14 % of the song before the held point, so playback soon
    // catches up with the download.
    player.setposistion(0.8f);
    QTRY_VERIFY_WITH_TIMEOUT(player.isBuffering(), 8000);
    QVERIFY(!player.isPaused());
    // Buffering begins while the playback share is still within 0.03 of the downloaded share.
    QVERIFY(player.percent() >= float(player.downloadProgress() - 0.03));
    // Buffering pauses the media player but not the user-facing paused state, so isPausedChanged
    // stays silent.
    QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::PausedState);
    const int pausedSignals = paused.count();
    const qint64 heldAt = player.mediaPlayer()->position();
    // Held, the position stands still: only time shows it.
    QTest::qWait(500);
    QVERIFY(qAbs(player.mediaPlayer()->position() - heldAt) < 100);

    // Releasing the hold lets the rest arrive, and playback resumes by itself.
    m_server->release("/audio/slow.mp3");
    QTRY_COMPARE(player.downloadProgress(), 1.0);
    QVERIFY(!player.isBuffering());
    QVERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() > heldAt + 300);
    QCOMPARE(paused.count(), pausedSignals);
    QCOMPARE(buffering, (QList<bool> { false, true, false }));
    for (const auto &args : status)
        QVERIFY(args.first().value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);

    // The true end of the song still ends it: the queue moves on (here to
    // the same song, now played from the finished cache file).
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    // The queue holds only this song, so its end moves the index and plays it again from the
    // finished cache file, with no second request.
    QTRY_COMPARE_WITH_TIMEOUT(indexChanged.count(), 1, 8000);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QCOMPARE(player.mediaPlayer()->source(),
             QUrl::fromLocalFile(AudioCache::filePath(PlayerTest::song("慢", "slow"))));
    QCOMPARE(m_server->requestCount("/audio/slow.mp3"), 1);
}

void TestStreamPlayback::replyWithoutLengthNeverBuffers()
{
    const QByteArray mp3 = Mp3Fixture::tone(18, 320);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    // Without a Content-Length header the download cannot report a fraction, so progress stays at
    // 0 until it ends.
    audio.sendLength = false;
    audio.chunkSize = 16384;
    audio.intervalMs = 20;
    serveSong("nolength", "/audio/nolength.mp3", audio);

    PlayerTestPeer player;
    QList<double> progress;
    connect(&player, &PlaylistManager::downloadProgressChanged, this,
            [&] { progress.append(player.downloadProgress()); });
    bool everBuffering = false;
    connect(&player, &PlaylistManager::isBufferingChanged, this,
            [&] { everBuffering = everBuffering || player.isBuffering(); });
    QSignalSpy status(player.mediaPlayer(), &QMediaPlayer::mediaStatusChanged);
    player.addandplay("无长度", "nolength", "歌手", "", "", "");

    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    QCOMPARE(player.downloadProgress(), 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 10000);
    // 1.0 while nothing downloads, 0 from the start of the download to its end.
    QCOMPARE(progress, (QList<double> { 1.0, 0.0, 1.0 }));
    QVERIFY(!everBuffering);
    QVERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() > 1500);
    for (const auto &args : status)
        QVERIFY(args.first().value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);
    // A whole download without a length is still kept in the cache.
    QVERIFY(QFile::exists(AudioCache::filePath(PlayerTest::song("无长度", "nolength"))));
}

void TestStreamPlayback::smallSongStartsWhenDownloadEnds()
{
    const QByteArray mp3 = Mp3Fixture::tone(5, 320);
    // The song is smaller than the 512000 bytes a large song needs before it starts, so playback
    // waits for the download to end and plays the final cache file.
    QVERIFY(mp3.size() < 512000);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.chunkSize = 50000;
    audio.intervalMs = 30;
    serveSong("small", "/audio/small.mp3", audio);

    PlayerTestPeer player;
    player.addandplay("小", "small", "歌手", "", "", "");
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    QCOMPARE(player.downloadProgress(), 1.0);
    const QString path = AudioCache::filePath(PlayerTest::song("小", "small"));
    QCOMPARE(player.mediaPlayer()->source(), QUrl::fromLocalFile(path));
    QTRY_VERIFY(player.mediaPlayer()->position() > 300);
}

void TestStreamPlayback::otherSongChosenMidDownload()
{
    const QByteArray first = Mp3Fixture::tone(30, 320);
    StreamingHttpServer::Route audio;
    audio.body = first;
    audio.holdAt = 600000;
    serveSong("first", "/audio/first.mp3", audio);
    const SongInfo second = PlayerTest::song("第二", "second");
    // The second song is cached, so choosing it switches at once.
    PlayerTest::writeCacheFile(second, Mp3Fixture::tone(8));

    PlayerTestPeer player;
    player.addSong("第一", "first", "歌手", "", "", "");
    player.addSong(second.title, second.songhash, second.singername, "", "", "");
    player.playSongbyindex(0);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    // The first song is playing with its download held at 600000 bytes.
    QTRY_COMPARE(player.bytesReceived(), qint64(600000));

    player.playSongbyindex(1);
    QCOMPARE(player.currentIndex(), 1);
    QCOMPARE(player.downloadProgress(), 1.0);
    const QUrl secondSource = QUrl::fromLocalFile(AudioCache::filePath(second));
    QCOMPARE(player.mediaPlayer()->source(), secondSource);

    QSignalSpy progress(&player, &PlaylistManager::downloadProgressChanged);
    QSignalSpy song(&player, &PlaylistManager::currentSongChanged);
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    // After release the first download finishes in the background and is cached whole, while
    // nothing about the second song may change.
    m_server->release("/audio/first.mp3");
    const QString firstPath = AudioCache::filePath(PlayerTest::song("第一", "first"));
    QTRY_VERIFY(QFile::exists(firstPath));
    QCOMPARE(QFileInfo(firstPath).size(), qint64(first.size()));
    // A switch that must not come announces nothing: only time shows it.
    QTest::qWait(200);
    QCOMPARE(player.mediaPlayer()->source(), secondSource);
    QVERIFY(PlayerTest::isPlaying(player));
    QCOMPARE(player.downloadProgress(), 1.0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(song.count(), 0);
    QCOMPARE(paused.count(), 0);
}

void TestStreamPlayback::cutOffDownloadLeavesNoCacheFile()
{
    const QByteArray mp3 = Mp3Fixture::tone(30, 320);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    // The connection is cut at 700000 bytes, before the song ends.
    audio.cutAt = 700000;
    audio.chunkSize = 65536;
    audio.intervalMs = 20;
    serveSong("cut", "/audio/cut.mp3", audio);

    PlayerTestPeer player;
    // A copy asked for while the song downloads fails with the download.
    QTemporaryDir music;
    SongSaver saver(music.path());
    // A failed cache file is passed on to the saver, which fails any copy waiting for that
    // download.
    connect(&player, &PlaylistManager::cacheFileFailed, &saver, &SongSaver::downloadFailed);
    QSignalSpy saveFailed(&saver, &SongSaver::failed);
    player.addandplay("断", "cut", "歌手", "", "", "");
    // save accepts the request and waits for the running download.
    QVERIFY(saver.save(PlayerTest::song("断", "cut")));
    QCOMPARE(saver.waitingCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    // Progress still reaches 1.0 when the cut download ends.
    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 10000);
    QTRY_COMPARE(saveFailed.count(), 1);
    // The saver's message names the song that could not be saved.
    QCOMPARE(saveFailed.first().at(0).toString(), QStringLiteral("下载未完成，无法保存: 断"));
    QCOMPARE(saver.waitingCount(), 0);
    // The broken download is repaired from the stream address.
    QTRY_COMPARE(player.repairCount(), 1);
    // The repair plays from the stream address rather than a local file, leaves no ".part" file,
    // and writes no final cache file.
    QTRY_COMPARE(player.mediaPlayer()->source(), QUrl(m_server->url("/audio/cut.mp3")));
    QTRY_VERIFY(cacheEntries().filter(".part").isEmpty());
    QVERIFY(!QFile::exists(AudioCache::filePath(PlayerTest::song("断", "cut"))));
}

void TestStreamPlayback::unusableInput_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addRow("reply without url") << "nourl";
    QTest::addRow("reply not json") << "garbage";
    QTest::addRow("service unreachable") << "404";
    QTest::addRow("unwritable cache") << "cache";
}

void TestStreamPlayback::unusableInput()
{
    QFETCH(QString, problem);
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    // By default the answer is valid JSON with an empty url array.
    answer.body = R"({"url":[]})";
    if (problem == "garbage")
        answer.body = "<html>";
    if (problem == "404")
        answer.status = 404;
    if (problem == "cache") {
        // In the cache case the answer is valid, but the cache directory is set below a plain
        // file, so it cannot be created.
        answer.body
            = QJsonDocument(QJsonObject { { "url", QJsonArray { m_server->url("/audio/x.mp3") } } })
                  .toJson(QJsonDocument::Compact);
        // A plain file where the cache folder should be.
        QFile blocker(m_cache->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("MIRELO_CACHE_DIR", m_cache->filePath("blocker/cache").toUtf8());
    }
    m_server->setRoute("/api/song/url?hash=x", answer);
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(3);
    m_server->setRoute("/audio/x.mp3", audio);

    PlayerTestPeer player;
    player.addSong("坏", "x", "歌手", "", "", "");
    if (problem == "cache") {
        // Each failure logs a fixed message, which is declared here so the test does not fail on
        // it.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^无法创建缓存目录:"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Cannot open cache file:"));
    } else {
        QTest::ignoreMessage(QtWarningMsg, "获取播放 URL 失败");
    }
    player.playSongbyindex(0);
    QTRY_COMPARE(m_server->requestCount("/api/song/url?hash=x"), 1);
    // A start or skip that must not come announces nothing: only time shows it.
    QTest::qWait(300);
    // A URL failure resets the current row to -1; a cache failure keeps row 0. In every case the
    // player stays paused, has no source and never asks for the audio.
    QCOMPARE(player.currentIndex(), problem == "cache" ? 0 : -1);
    QVERIFY(player.isPaused());
    QCOMPARE(player.mediaPlayer()->source(), QUrl());
    QCOMPARE(m_server->requestCount("/audio/x.mp3"), 0);
}

void TestStreamPlayback::chosenSongIsShownBeforeItPlays_data()
{
    QTest::addColumn<qint64>("holdAt");
    QTest::addColumn<qint64>("cutAt");
    // Both rows keep the second song below the start threshold for a while: one by holding the
    // download, the other by cutting it and repairing.
    QTest::addRow("download held below the start threshold") << qint64(100000) << qint64(-1);
    QTest::addRow("download broken below the threshold, repaired") << qint64(-1) << qint64(100000);
}

void TestStreamPlayback::chosenSongIsShownBeforeItPlays()
{
    QFETCH(qint64, holdAt);
    QFETCH(qint64, cutAt);
    const QString redCover = m_cache->filePath("red.png");
    const QString blueCover = m_cache->filePath("blue.png");
    // Two solid covers of different colours let the dominant colour show which song is applied.
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(QColor(200, 40, 40));
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(QColor(40, 60, 200));
    QVERIFY(red.save(redCover));
    QVERIFY(blue.save(blueCover));
    const SongInfo first = PlayerTest::song("第一", "first");
    PlayerTest::writeCacheFile(first, Mp3Fixture::tone(8));
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(30, 320);
    audio.holdAt = holdAt;
    audio.cutAt = cutAt;
    serveSong("second", "/audio/second.mp3", audio);

    PlayerTestPeer player;
    player.addSong(first.title, first.songhash, first.singername, redCover, "", "");
    player.addSong("第二", "second", "另一位歌手", blueCover, "", "");
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QCOMPARE(player.dominantColor(), CoverColor::nameOf(CoverColor::dominantColorOf(red)));

    QStringList shown;
    connect(&player, &PlaylistManager::currentSongChanged, this,
            [&] { shown << player.currentTitle() + "/" + player.currentsingername(); });
    player.playSongbyindex(1);
    // The second song's title and singer appear while fewer bytes than the start threshold have
    // arrived, so before it plays.
    QTRY_COMPARE(shown.value(0), QStringLiteral("第二/另一位歌手"));
    QVERIFY(player.bytesReceived() < CacheStreamer::startThreshold);
    QCOMPARE(player.union_cover(), blueCover);
    QCOMPARE(player.dominantColor(), CoverColor::nameOf(CoverColor::dominantColorOf(blue)));
    if (cutAt >= 0)
        QTRY_COMPARE(player.repairCount(), 1);
    // At most two notifications, and none of them names the first song.
    QVERIFY(shown.size() <= 2);
    QVERIFY(shown.filter("第一").isEmpty());
    // The hold is released so the route is not left waiting.
    m_server->release("/audio/second.mp3");
}

void TestStreamPlayback::songPlaysOnlyItsOwnCacheFile_data()
{
    QTest::addColumn<QString>("otherHash");
    QTest::addRow("another song of the same title and singer is cached") << "other";
    QTest::addRow("file of the former title-singer naming") << "";
}

void TestStreamPlayback::songPlaysOnlyItsOwnCacheFile()
{
    QFETCH(QString, otherHash);
    // Someone else's audio, cached under the other song or under the name
    // this song once had.
    const QByteArray foreign = Mp3Fixture::tone(3, 128, 880);
    if (otherHash.isEmpty()) {
        // A file named by title and singer, which this song must not pick up.
        QFile file(m_cache->filePath("同名-歌手.mp3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    } else {
        PlayerTest::writeCacheFile(PlayerTest::song("同名", otherHash), foreign);
    }
    const QByteArray own = Mp3Fixture::tone(5, 320);
    StreamingHttpServer::Route audio;
    audio.body = own;
    serveSong("own", "/audio/own.mp3", audio);

    PlayerTestPeer player;
    player.addandplay("同名", "own", "歌手", "", "", "");
    QTRY_VERIFY_WITH_TIMEOUT(PlayerTest::isPlaying(player), 10000);
    // The song is downloaded once despite the foreign file, and its cache file, named after its
    // hash, holds its own bytes.
    QCOMPARE(m_server->requestCount("/audio/own.mp3"), 1);
    const SongInfo song = PlayerTest::song("同名", "own");
    QCOMPARE(QFileInfo(AudioCache::filePath(song)).fileName(), QStringLiteral("own.mp3"));
    QCOMPARE(player.mediaPlayer()->source(), QUrl::fromLocalFile(AudioCache::filePath(song)));
    QFile cached(AudioCache::filePath(song));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), own);
}

void TestStreamPlayback::uncreatableCacheFileLeavesSongPaused()
{
    const SongInfo first = PlayerTest::song("第一", "first");
    PlayerTest::writeCacheFile(first, Mp3Fixture::tone(8));
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(3);
    serveSong("second", "/audio/second.mp3", audio);

    PlayerTestPeer player;
    player.addSong(first.title, first.songhash, first.singername, "", "", "");
    player.addSong("第二", "second", "歌手", "", "", "");
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QVERIFY(!player.isPaused());

    // A plain file where the cache folder should be.
    QFile blocker(m_cache->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // From here on the cache directory cannot be created, while the first song keeps playing from
    // its existing file.
    qputenv("MIRELO_CACHE_DIR", m_cache->filePath("blocker/cache").toUtf8());
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    QSignalSpy notice(&player, &PlaylistManager::playbackError);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^无法创建缓存目录:"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Cannot open cache file:"));
    player.playSongbyindex(1);
    // Exactly one playback error follows, naming the song and the cache; the row stays 1, the
    // player pauses, and the audio is never requested.
    QTRY_COMPARE(notice.count(), 1);
    QVERIFY(player.isPaused());
    QVERIFY(paused.count() >= 1);
    QCOMPARE(player.currentIndex(), 1);
    const QString message = notice.first().first().toString();
    QVERIFY2(message.contains("第二") && message.contains("缓存"), qPrintable(message));
    QVERIFY(!PlayerTest::isPlaying(player));
    QCOMPARE(m_server->requestCount("/audio/second.mp3"), 0);
}

void TestStreamPlayback::stalledDownloadIsRepaired_data()
{
    QTest::addColumn<qint64>("holdAt");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("repaired");
    // A hold at 600000 bytes stalls after playback began, and one at 100000 stalls before it.
    QTest::addRow("stalls after playback began") << qint64(600000) << 0 << true;
    QTest::addRow("stalls before playback began") << qint64(100000) << 0 << true;
    QTest::addRow("slow but steady") << qint64(-1) << 250 << false;
}

void TestStreamPlayback::stalledDownloadIsRepaired()
{
    QFETCH(qint64, holdAt);
    QFETCH(int, intervalMs);
    QFETCH(bool, repaired);
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(30, 320);
    audio.holdAt = holdAt;
    // Steady: 1.2 MB in 150 kB pieces, one each 250 ms, 2 s in all.
    audio.chunkSize = intervalMs > 0 ? 150000 : 0;
    audio.intervalMs = intervalMs;
    serveSong("stall", "/audio/stall.mp3", audio);

    PlayerTestPeer player;
    player.setStallTimeout(1000);
    // The repair opens the stream on this thread 50 ms after it is decided:
    // by then the server sends again.
    connect(&player, &PlaylistManager::isPausedChanged, this, [&] {
        if (player.repairCount() > 0)
            m_server->release("/audio/stall.mp3");
    });
    player.addandplay("停滞", "stall", "歌手", "", "", "");
    if (repaired) {
        QTRY_COMPARE_WITH_TIMEOUT(player.repairCount(), 1, 10000);
        // A repaired song plays from the stream address and leaves no ".part" file.
        QTRY_COMPARE(player.mediaPlayer()->source(), QUrl(m_server->url("/audio/stall.mp3")));
        QTRY_VERIFY(PlayerTest::isPlaying(player));
        QTRY_VERIFY(cacheEntries().filter(".part").isEmpty());
    } else {
        // An empty title is enough to find the file, since the cache file is named after the hash.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(AudioCache::filePath(PlayerTest::song("", "stall"))),
                                 10000);
        QCOMPARE(player.repairCount(), 0);
        QTRY_VERIFY(PlayerTest::isPlaying(player));
    }
}

void TestStreamPlayback::downloadWithoutLengthIsCachedOnlyWhenWhole_data()
{
    QTest::addColumn<QString>("cutAfter");
    QTest::addColumn<bool>("cached");
    QTest::addRow("cut short") << "300000" << false;
    QTest::addRow("whole") << "-1" << true;
}

void TestStreamPlayback::downloadWithoutLengthIsCachedOnlyWhenWhole()
{
    QFETCH(QString, cutAfter);
    QFETCH(bool, cached);
    // A real service process stands in for the scripted server here.
    ServiceProcess service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    // The environment variable points the player at the process, and reload makes the settings
    // read it.
    qputenv("MIRELO_SERVICE_BASE", service.baseUrl().toUtf8());
    ServiceSettings::reload();
    // The faults drop the length header and cut the stream after cutAfter bytes, where -1 never
    // cuts.
    QVERIFY(service.setFaults({ { "stream-no-length", "1" }, { "stream-cut-after", cutAfter } }));

    // The shortest song of the top list above 300000 bytes (128 kbit/s: 19 s).
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(service.baseUrl() + "/top/song")));
    QTRY_VERIFY(reply->isFinished());
    reply->deleteLater();
    SongInfo song;
    int shortest = std::numeric_limits<int>::max();
    const QJsonArray top = QJsonDocument::fromJson(reply->readAll())["data"].toArray();
    for (const QJsonValue &entry : top) {
        const int ms = entry["timelength_128"].toInt();
        // Picks the shortest entry in the top list whose length is above 25000 ms.
        if (ms > 25000 && ms < shortest) {
            shortest = ms;
            song = PlayerTest::song(entry["songname"].toString(), entry["hash"].toString());
            // The duration text is built from whole seconds.
            song.duration = DurationText::fromSeconds(ms / 1000);
        }
    }
    QVERIFY(!song.songhash.isEmpty());

    PlayerTestPeer player;
    player.addandplay(song.title, song.songhash, song.singername, "", "", song.duration);
    QTRY_VERIFY_WITH_TIMEOUT(PlayerTest::isPlaying(player), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 15000);
    QTRY_VERIFY(player.mediaPlayer()->position() > 500);
    QTRY_VERIFY(cacheEntries().filter(".part").isEmpty());
    // The song is cached only when it arrived whole, and a cut download without a length is not
    // repaired.
    QCOMPARE(QFile::exists(AudioCache::filePath(song)), cached);
    QCOMPARE(player.repairCount(), 0);
    QVERIFY(!player.isPaused());
}

MIRELO_PLAYER_TEST_MAIN(TestStreamPlayback)
#include "tst_streamplayback.moc"
