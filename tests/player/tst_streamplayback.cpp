#include "app/songinfo.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// Songs reach the player from the cache, or from a download that is played
// while it is still being written: real playback into the null sink, real
// HTTP from a scripted server.
class TestStreamPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void cachedSongPlaysWithoutDownload();
    void slowSongStartsAtThresholdAndCompletes();
    void catchingUpWithDownloadBuffersAndResumes();
    void replyWithoutLengthNeverBuffers();
    void smallSongStartsWhenDownloadEnds();
    void otherSongChosenMidDownload();
    void cutOffDownloadLeavesNoCacheFile();
    void unusableInput_data();
    void unusableInput();

private:
    void serveSong(const QString &hash, const QString &audioPath,
                   const StreamingHttpServer::Route &route);
    static bool isPlaying(const PlaylistManager &player)
    {
        return player.mediaPlayer()->playbackState() == QMediaPlayer::PlayingState;
    }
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
    answer.body = QJsonDocument(QJsonObject { { "url", QJsonArray { m_server->url(audioPath) } } })
                      .toJson(QJsonDocument::Compact);
    m_server->setRoute("/api/song/url?hash=" + hash, answer);
    m_server->setRoute(audioPath, route);
}

void TestStreamPlayback::cachedSongPlaysWithoutDownload()
{
    const SongInfo song = PlayerTest::song("缓存", "cached");
    PlayerTest::writeCacheFile(song, Mp3Fixture::tone(3));
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(3);
    serveSong("cached", "/audio/cached.mp3", audio);

    PlaylistManager player;
    QSignalSpy progress(&player, &PlaylistManager::downloadProgressChanged);
    player.addandplay(song.title, song.songhash, song.singername, "", "", "");

    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(!player.isPaused());
    QCOMPARE(player.downloadProgress(), 1.0);
    QTRY_VERIFY(player.mediaPlayer()->position() > 300);
    QCOMPARE(player.mediaPlayer()->source(), QUrl::fromLocalFile(AudioCache::filePath(song)));
    QCOMPARE(m_server->requestCount("/api/song/url"), 0);
    QCOMPARE(m_server->requestCount("/api/song/url?hash=cached"), 0);
    QCOMPARE(m_server->requestCount("/audio/cached.mp3"), 0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(player.recentPlaylist().value(0).songhash, QStringLiteral("cached"));
}

void TestStreamPlayback::slowSongStartsAtThresholdAndCompletes()
{
    // 100 s at 320 kbit/s: 4 MB, sent at about 1.6 MB/s.
    const QByteArray mp3 = Mp3Fixture::tone(100, 320);
    QVERIFY(mp3.size() > 3900000);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.chunkSize = 32768;
    audio.intervalMs = 20;
    serveSong("big", "/audio/big.mp3", audio);
    const SongInfo song = PlayerTest::song("AC/DC: 大歌", "big", "歌手\\乐队");

    PlaylistManager player;
    QList<double> progress;
    connect(&player, &PlaylistManager::downloadProgressChanged, this,
            [&] { progress.append(player.downloadProgress()); });
    qint64 receivedAtStart = -1;
    qint64 onDiskAtStart = -1;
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
    QVERIFY2(receivedAtStart >= 512000, qPrintable(QString::number(receivedAtStart)));
    QVERIFY(onDiskAtStart >= 512000);
    QVERIFY(receivedAtStart < mp3.size());
    QVERIFY(player.downloadProgress() < 1.0);
    QVERIFY(!QFile::exists(AudioCache::filePath(song)));

    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 15000);
    QCOMPARE(player.bytesReceived(), qint64(mp3.size()));
    QCOMPARE(progress.mid(0, 2), (QList<double> { 1.0, 0.0 }));
    QVERIFY(std::is_sorted(progress.begin() + 1, progress.end()));
    QVERIFY(progress.size() > 20);
    QFile file(AudioCache::filePath(song));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), mp3);
    QCOMPARE(QFileInfo(file.fileName()).fileName(), QStringLiteral("AC_DC_ 大歌-歌手_乐队.mp3"));

    QVERIFY(isPlaying(player));
    const qint64 before = player.mediaPlayer()->position();
    QTRY_VERIFY(player.mediaPlayer()->position() > before + 300);
    for (const auto &args : status)
        QVERIFY(args.first().value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);
    QCOMPARE(m_server->requestCount("/audio/big.mp3"), 1);
}

void TestStreamPlayback::catchingUpWithDownloadBuffersAndResumes()
{
    // 16 s at 320 kbit/s (640 kB), held at 600 kB (93.75 %).
    const QByteArray mp3 = Mp3Fixture::tone(16, 320);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.holdAt = 600000;
    serveSong("slow", "/audio/slow.mp3", audio);

    PlaylistManager player;
    QList<bool> buffering;
    connect(&player, &PlaylistManager::isBufferingChanged, this, [&] {
        if (buffering.isEmpty() || buffering.last() != player.isBuffering())
            buffering.append(player.isBuffering());
    });
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    QSignalSpy status(player.mediaPlayer(), &QMediaPlayer::mediaStatusChanged);
    player.addandplay("慢", "slow", "歌手", "", "", "");
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    QTRY_COMPARE(player.bytesReceived(), qint64(600000));
    QTRY_VERIFY(player.mediaPlayer()->duration() > 15000);

    player.setposistion(0.8f);
    QTRY_VERIFY_WITH_TIMEOUT(player.isBuffering(), 8000);
    QVERIFY(!player.isPaused());
    QVERIFY(player.percent() >= float(player.downloadProgress() - 0.03));
    QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::PausedState);
    const int pausedSignals = paused.count();
    const qint64 heldAt = player.mediaPlayer()->position();
    QTest::qWait(500);
    QVERIFY(qAbs(player.mediaPlayer()->position() - heldAt) < 100);

    m_server->release("/audio/slow.mp3");
    QTRY_COMPARE(player.downloadProgress(), 1.0);
    QVERIFY(!player.isBuffering());
    QVERIFY(isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() > heldAt + 300);
    QCOMPARE(paused.count(), pausedSignals);
    QCOMPARE(buffering, (QList<bool> { false, true, false }));
    for (const auto &args : status)
        QVERIFY(args.first().value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);

    // The true end of the song still ends it: the queue moves on (here to
    // the same song, now played from the finished cache file).
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    QTRY_COMPARE_WITH_TIMEOUT(indexChanged.count(), 1, 8000);
    QTRY_VERIFY(isPlaying(player));
    QCOMPARE(player.mediaPlayer()->source(),
             QUrl::fromLocalFile(AudioCache::filePath(PlayerTest::song("慢", "slow"))));
    QCOMPARE(m_server->requestCount("/audio/slow.mp3"), 1);
}

void TestStreamPlayback::replyWithoutLengthNeverBuffers()
{
    const QByteArray mp3 = Mp3Fixture::tone(18, 320);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.sendLength = false;
    audio.chunkSize = 16384;
    audio.intervalMs = 20;
    serveSong("nolength", "/audio/nolength.mp3", audio);

    PlaylistManager player;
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
    QVERIFY(isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() > 1500);
    for (const auto &args : status)
        QVERIFY(args.first().value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);
    QVERIFY(QFile::exists(AudioCache::filePath(PlayerTest::song("无长度", "nolength"))));
}

void TestStreamPlayback::smallSongStartsWhenDownloadEnds()
{
    const QByteArray mp3 = Mp3Fixture::tone(5, 320);
    QVERIFY(mp3.size() < 512000);
    StreamingHttpServer::Route audio;
    audio.body = mp3;
    audio.chunkSize = 50000;
    audio.intervalMs = 30;
    serveSong("small", "/audio/small.mp3", audio);

    PlaylistManager player;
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
    PlayerTest::writeCacheFile(second, Mp3Fixture::tone(8));

    PlaylistManager player;
    player.addSong("第一", "first", "歌手", "", "", "");
    player.addSong(second.title, second.songhash, second.singername, "", "", "");
    player.playSongbyindex(0);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    QTRY_COMPARE(player.bytesReceived(), qint64(600000));

    player.playSongbyindex(1);
    QCOMPARE(player.currentIndex(), 1);
    QCOMPARE(player.downloadProgress(), 1.0);
    const QUrl secondSource = QUrl::fromLocalFile(AudioCache::filePath(second));
    QCOMPARE(player.mediaPlayer()->source(), secondSource);

    QSignalSpy progress(&player, &PlaylistManager::downloadProgressChanged);
    QSignalSpy song(&player, &PlaylistManager::currentSongChanged);
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    m_server->release("/audio/first.mp3");
    const QString firstPath = AudioCache::filePath(PlayerTest::song("第一", "first"));
    QTRY_VERIFY(QFile::exists(firstPath));
    QCOMPARE(QFileInfo(firstPath).size(), qint64(first.size()));
    QTest::qWait(200);
    QCOMPARE(player.mediaPlayer()->source(), secondSource);
    QVERIFY(isPlaying(player));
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
    audio.cutAt = 700000;
    audio.chunkSize = 65536;
    audio.intervalMs = 20;
    serveSong("cut", "/audio/cut.mp3", audio);

    PlaylistManager player;
    player.addandplay("断", "cut", "歌手", "", "", "");
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPaused(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player.downloadProgress(), 1.0, 10000);
    // The broken download is repaired from the stream address.
    QTRY_COMPARE(player.repairCount(), 1);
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
    answer.body = R"({"url":[]})";
    if (problem == "garbage")
        answer.body = "<html>";
    if (problem == "404")
        answer.status = 404;
    if (problem == "cache") {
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

    PlaylistManager player;
    player.addSong("坏", "x", "歌手", "", "", "");
    if (problem == "cache") {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^无法创建缓存目录:"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Cannot open cache file:"));
    } else {
        QTest::ignoreMessage(QtWarningMsg, "获取播放 URL 失败");
    }
    player.playSongbyindex(0);
    QTRY_COMPARE(m_server->requestCount("/api/song/url?hash=x"), 1);
    QTest::qWait(300);
    QCOMPARE(player.currentIndex(), problem == "cache" ? 0 : -1);
    QVERIFY(player.isPaused());
    QCOMPARE(player.mediaPlayer()->source(), QUrl());
    QCOMPARE(m_server->requestCount("/audio/x.mp3"), 0);
}

MIRELO_PLAYER_TEST_MAIN(TestStreamPlayback)
#include "tst_streamplayback.moc"
