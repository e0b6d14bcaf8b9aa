/*
 * Drives the player's media-error handling through PlayerTestPeer and checks each outcome. Repair
 * re-opens the song's stream address and resumes near the failed position. Give up moves to the
 * next song, loaded but paused. A third case does neither. Each test gets a fresh cache and a new
 * local HTTP server, and prepareQueue stores songs in both before saving the queue, so the next
 * PlaylistManager loads them. The repair count is one budget shared across songs and drops to 0
 * when a song is given up; a queue where every song fails stops skipping. An expired stored
 * address is refreshed once through the service.
 */
#include "logcapture.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"
#include "player/playliststore.h"
#include "playertest.h"
#include "playertestpeer.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>

// What the player does when the media back end reports an error: repair a
// broken stream from the stream address where it failed, or give the song up
// and load the next one paused.
class TestPlaybackRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorDecision_data();
    void errorDecision();
    void repeatedErrorIsIgnoredWhileRepairing();
    void repairResumesWhereItFailed();
    void budgetIsSharedAcrossSongs();
    void givingUpTheOnlySong();
    void givingUpTheLastSongLoadsTheFirst();
    void corruptCacheFileIsGivenUp_data();
    void corruptCacheFileIsGivenUp();
    void queueOfBrokenSongsStops();
    void expiredStoredAddressIsRefreshedOnce_data();
    void expiredStoredAddressIsRefreshedOnce();

private:
    // A queue of `count` songs, each cached and with a stream address on the
    // server; the queue file holds the addresses.
    void prepareQueue(int count, double seconds = 6);
    // Reports a repairable error and waits until the retry plays again.
    static void repairOnce(PlayerTestPeer &player);

    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<StreamingHttpServer> m_server;
};

// useService points the player's service requests at this server; a new server for each test keeps
// request counts apart between tests.
void TestPlaybackRecovery::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    m_server = std::make_unique<StreamingHttpServer>();
    PlayerTest::useService(*m_server);
}

void TestPlaybackRecovery::cleanup()
{
    // Released at the end of each test, so the server and the temporary directory of one test do
    // not live on into the next.
    m_server.reset();
    m_cache.reset();
}

void TestPlaybackRecovery::prepareQueue(int count, double seconds)
{
    QList<SongInfo> songs;
    for (int i = 0; i < count; ++i) {
        // Titles 歌0, 歌1… and hashes h0, h1… are the names the other tests rebuild by hand to reach
        // these songs.
        SongInfo song
            = PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i));
        const QString path = QStringLiteral("/audio/h%1.mp3").arg(i);
        song.url = m_server->url(path);
        StreamingHttpServer::Route audio;
        audio.body = Mp3Fixture::tone(seconds);
        m_server->setRoute(path, audio);
        // The same bytes go into the cache, so plays start from the local file while the stored
        // url gives repairs a stream address to re-open.
        PlayerTest::writeCacheFile(song, audio.body);
        songs << song;
    }
    // The two numbers are the saved current index and percent; -1 means no song is current.
    QVERIFY(PlaylistStore::saveQueue(songs, -1, 0));
}

void TestPlaybackRecovery::repairOnce(PlayerTestPeer &player)
{
    // A ResourceError with "Demuxing failed" is one of the repairable cases in errorDecision, so
    // each call spends one unit of the budget.
    const int before = player.repairCount();
    player.handleMediaError(QMediaPlayer::ResourceError, "Demuxing failed");
    QCOMPARE(player.repairCount(), before + 1);
    // The player is paused right after the call and plays again only once the retry has loaded.
    QVERIFY(player.isPaused());
    QTRY_VERIFY(!player.isPaused());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
}

// Columns are the media error, its text, whether the room (Together) queue is active, whether the
// songs keep a stream address, and the expected outcome: repair, give up, or check (neither).
void TestPlaybackRecovery::errorDecision_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("together");
    QTest::addColumn<bool>("withAddress");
    QTest::addColumn<QString>("outcome");
    const int format = QMediaPlayer::FormatError;
    const int resource = QMediaPlayer::ResourceError;
    const int network = QMediaPlayer::NetworkError;
    // A repair needs a marker text, matched case-sensitively, an error type that allows it, and an
    // address to re-open. Each give-up row takes one of these away.
    QTest::addRow("demuxing failed")
        << resource << "Demuxing failed: -541478725" << false << true << "repair";
    QTest::addRow("no timestamp") << format << "AV_NOPTS_VALUE in packet" << false << true
                                  << "repair";
    QTest::addRow("markers are case-sensitive")
        << resource << "demuxing failed" << false << true << "give up";
    QTest::addRow("network error") << network << "Connection refused" << false << true << "give up";
    QTest::addRow("nothing to re-open")
        << resource << "Demuxing failed" << false << false << "give up";
    // In Together mode, a format error on a local file neither repairs nor skips.
    QTest::addRow("room, local format error")
        << format << "Could not open file" << true << true << "check";
}

void TestPlaybackRecovery::errorDecision()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(bool, together);
    QFETCH(bool, withAddress);
    QFETCH(QString, outcome);
    prepareQueue(3);
    // Overwrites the queue file with the same songs but without a url; the cache files from
    // prepareQueue stay in place.
    if (!withAddress)
        QVERIFY(
            PlaylistStore::saveQueue({ PlayerTest::song("歌0", "h0"), PlayerTest::song("歌1", "h1"),
                                       PlayerTest::song("歌2", "h2") },
                                     -1, 0));
    PlayerTestPeer player;
    // Switches to the room queue before playing, so the error arrives while Together mode is
    // active.
    if (together) {
        player.setPlaylistType(PlaylistManager::Together);
        for (const SongInfo &song : player.playlist())
            player.addSong(song.title, song.songhash, song.singername, "", "", "");
    }
    player.playSongbyindex(1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // Log capture starts after playback, so only lines from the error handling are matched.
    LogCapture log;

    player.handleMediaError(QMediaPlayer::Error(error), text);
    QVERIFY(!log.matching("播放出错:").isEmpty());
    if (outcome == "repair") {
        QCOMPARE(player.repairCount(), 1);
        QVERIFY(player.isPaused());
        QCOMPARE(log.matching("尝试第 1 次重新播放...").size(), 1);
        // In Together mode no source is expected, so only the count, the pause state and the log
        // line are checked.
        const QString address = together ? QString() : m_server->url("/audio/h1.mp3");
        if (!together) {
            QTRY_COMPARE(player.mediaPlayer()->source(), QUrl(address));
            QTRY_VERIFY(PlayerTest::isPlaying(player));
            QVERIFY(!player.isPaused());
            QVERIFY(m_server->requestCount("/audio/h1.mp3") >= 1);
        }
    } else if (outcome == "give up") {
        QCOMPARE(log.matching("修复失败，跳过当前歌曲").size(), 1);
        QCOMPARE(player.repairCount(), 0);
        // Giving up index 1 of three moves to index 2 and loads it without starting it.
        QCOMPARE(player.currentIndex(), 2);
        QVERIFY(player.isPaused());
        QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
        QVERIFY(!PlayerTest::isPlaying(player));
    } else {
        // A repair that must not start announces nothing: only time shows it.
        QTest::qWait(300);
        // The count and the index are unchanged, and no give-up line was logged.
        QCOMPARE(player.repairCount(), 0);
        QCOMPARE(player.currentIndex(), 1);
        QVERIFY(log.matching("修复失败").isEmpty());
    }
}

void TestPlaybackRecovery::repeatedErrorIsIgnoredWhileRepairing()
{
    prepareQueue(2);
    PlayerTestPeer player;
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    LogCapture log;
    // Two errors back to back: the second arrives while the first repair is still pending and must
    // only be logged as ignored, leaving the count at 1.
    player.handleMediaError(QMediaPlayer::ResourceError, "Demuxing failed");
    player.handleMediaError(QMediaPlayer::ResourceError, "Demuxing failed");
    QCOMPARE(log.matching("正在修复中，忽略重复错误").size(), 1);
    QCOMPARE(player.repairCount(), 1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QVERIFY(m_server->requestCount("/audio/h0.mp3") >= 1);
}

void TestPlaybackRecovery::repairResumesWhereItFailed()
{
    prepareQueue(1, 10);
    PlayerTestPeer player;
    player.playSongbyindex(0);
    // Waiting until past 2 s makes the failed position clearly different from a restart at zero.
    QTRY_VERIFY(player.mediaPlayer()->position() > 2000);
    const qint64 failedAt = player.mediaPlayer()->position();
    QElapsedTimer clock;
    clock.start();
    player.handleMediaError(QMediaPlayer::ResourceError, "Demuxing failed");
    QTRY_VERIFY(PlayerTest::isPlaying(player) && player.mediaPlayer()->position() >= failedAt);
    // The retry is not immediate: at least 50 ms pass before playback resumes.
    QVERIFY(clock.elapsed() >= 50);
    // Resuming less than 1.5 s after the failure point shows that the retry seeks back to where it
    // failed instead of starting over.
    QVERIFY2(
        player.mediaPlayer()->position() < failedAt + 1500,
        qPrintable(QStringLiteral("%1 %2").arg(failedAt).arg(player.mediaPlayer()->position())));
    // The retry plays from the stream address, not from the cache file the song started from.
    QCOMPARE(player.mediaPlayer()->source(), QUrl(m_server->url("/audio/h0.mp3")));
}

void TestPlaybackRecovery::budgetIsSharedAcrossSongs()
{
    prepareQueue(3);
    PlayerTestPeer player;
    // Five repairs spread over the three songs by round % 3 (0, 1, 2, 0, 1) all succeed, so the
    // budget is not counted per song.
    for (int round = 0; round < 5; ++round) {
        player.playSongbyindex(round % 3);
        QTRY_VERIFY(PlayerTest::isPlaying(player));
        repairOnce(player);
        // A failed QVERIFY in repairOnce only returns from that helper, so this stops the loop
        // after the first failure.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(player.repairCount(), 5);
    // A sixth error, on song 2, finds the budget spent: the player gives up, the count drops to 0
    // and the index wraps to 0.
    player.playSongbyindex(2);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    LogCapture log;
    player.handleMediaError(QMediaPlayer::ResourceError, "Demuxing failed");
    QCOMPARE(log.matching("修复失败，跳过当前歌曲").size(), 1);
    QCOMPARE(player.repairCount(), 0);
    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(player.isPaused());
}

void TestPlaybackRecovery::givingUpTheOnlySong()
{
    prepareQueue(1);
    PlayerTestPeer player;
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    // Giving up the only song has nowhere to go: the index and source stay as they were, no index
    // signal fires, and the player only pauses.
    const QUrl source = player.mediaPlayer()->source();
    player.handleMediaError(QMediaPlayer::AccessDeniedError, "denied");
    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(player.isPaused());
    QCOMPARE(indexChanged.count(), 0);
    QCOMPARE(player.mediaPlayer()->source(), source);
}

void TestPlaybackRecovery::givingUpTheLastSongLoadsTheFirst()
{
    prepareQueue(3);
    PlayerTestPeer player;
    player.playSongbyindex(2);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // A NetworkError gives up at once; from the last index the player wraps to the first song and
    // loads it from its cache file.
    player.handleMediaError(QMediaPlayer::NetworkError, "reset");
    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(player.isPaused());
    QCOMPARE(player.mediaPlayer()->source(),
             QUrl::fromLocalFile(AudioCache::filePath(PlayerTest::song("歌0", "h0"))));
    QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
    // A start that must not come announces nothing: only time shows it.
    QTest::qWait(200);
    QVERIFY(!PlayerTest::isPlaying(player));
}

void TestPlaybackRecovery::corruptCacheFileIsGivenUp_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("empty") << QByteArray();
    // Rows are an empty file, the first 300 bytes of a valid tone, and 20000 bytes that are not
    // audio.
    QTest::addRow("truncated to its header") << Mp3Fixture::tone(6).left(300);
    QTest::addRow("not audio") << QByteArray(20000, 'x');
}

void TestPlaybackRecovery::corruptCacheFileIsGivenUp()
{
    QFETCH(QByteArray, content);
    prepareQueue(2);
    // Only song 0's cache file is replaced, so song 1 can still play when the player skips to it.
    PlayerTest::writeCacheFile(PlayerTest::song("歌0", "h0"), content);

    LogCapture log;
    PlayerTestPeer player;
    player.playSongbyindex(0);
    // No error is injected here: the back end's own error on the bad file drives the give-up.
    QTRY_COMPARE(player.currentIndex(), 1);
    QVERIFY(!log.matching("播放出错:").isEmpty());
    QCOMPARE(log.matching("修复失败，跳过当前歌曲").size(), 1);
    QVERIFY(player.isPaused());
    QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
    QVERIFY(!PlayerTest::isPlaying(player));
}

void TestPlaybackRecovery::queueOfBrokenSongsStops()
{
    prepareQueue(3);
    // All three cache files hold junk, so each give-up lands on another broken song.
    for (int i = 0; i < 3; ++i)
        PlayerTest::writeCacheFile(
            PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i)),
            QByteArray(50000, 'x'));
    LogCapture log;
    PlayerTestPeer player;
    player.playSongbyindex(0);
    // The player sees that every song in the list has failed and stops skipping; this line appears
    // exactly once.
    QTRY_COMPARE(log.matching("列表中的歌曲均无法播放，停止跳过").size(), 1);
    // The give-up count is taken here and compared after the wait; it must not grow.
    const int giveUps = log.matching("修复失败，跳过当前歌曲").size();
    // Further skips would follow within moments; nothing marks their absence.
    QTest::qWait(300);
    QCOMPARE(log.matching("修复失败，跳过当前歌曲").size(), giveUps);
    QVERIFY(player.isPaused());
}

void TestPlaybackRecovery::expiredStoredAddressIsRefreshedOnce_data()
{
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("freshWorks");
    QTest::addRow("chosen to play") << true << true;
    QTest::addRow("loaded paused") << false << true;
    QTest::addRow("fresh address fails too") << true << false;
}

void TestPlaybackRecovery::expiredStoredAddressIsRefreshedOnce()
{
    QFETCH(bool, play);
    QFETCH(bool, freshWorks);
    // The queue file keeps an address the service no longer honours; the
    // song is not cached.
    StreamingHttpServer::Route expired;
    // A 403 with a text body stands for an address the service no longer accepts.
    expired.status = 403;
    expired.contentType = "text/plain";
    expired.body = "expired";
    m_server->setRoute("/audio/expired.mp3", expired);
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(6);
    // In the last row the refreshed address fails in the same way.
    m_server->setRoute("/audio/fresh.mp3", freshWorks ? audio : expired);
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    answer.body
        = QJsonDocument(QJsonObject { { "url", QJsonArray { m_server->url("/audio/fresh.mp3") } } })
              .toJson(QJsonDocument::Compact);
    // The service route for h0 answers with the fresh address; its request count shows how many
    // refreshes took place.
    m_server->setRoute("/api/song/url?hash=h0", answer);
    SongInfo song = PlayerTest::song("歌0", "h0");
    song.url = m_server->url("/audio/expired.mp3");
    // The song has no cache file, so the stored, expired url is what the player tries first.
    QVERIFY(PlaylistStore::saveQueue({ song }, -1, 0));

    PlayerTestPeer player;
    if (play)
        player.playSongbyindex(0);
    else
        player.loadSongPaused(0);
    // Every row asks the service exactly once.
    QTRY_COMPARE(m_server->requestCount("/api/song/url?hash=h0"), 1);
    if (!freshWorks) {
        // Counted now: repaired from the fresh address, which fails as well,
        // then given up; no second refresh.
        QTRY_VERIFY(m_server->requestCount("/audio/fresh.mp3") >= 2);
        QTRY_VERIFY(player.isPaused() && player.repairCount() == 0);
        QCOMPARE(m_server->requestCount("/api/song/url?hash=h0"), 1);
        // The only song stays current, since giving it up has no other song to move to.
        QCOMPARE(player.currentIndex(), 0);
        return;
    }
    // The queue entry itself takes the fresh address, not only the media player.
    QTRY_COMPARE(player.playlist().value(0).url, m_server->url("/audio/fresh.mp3"));
    if (play) {
        QTRY_VERIFY(PlayerTest::isPlaying(player));
        // When playing, the source ends up as the local cache path, although no cache file existed
        // when the test began.
        QCOMPARE(player.mediaPlayer()->source(),
                 QUrl::fromLocalFile(AudioCache::filePath(PlayerTest::song("歌0", "h0"))));
    } else {
        // Loaded paused, the player stays on the fresh stream address.
        QTRY_COMPARE(player.mediaPlayer()->source(), QUrl(m_server->url("/audio/fresh.mp3")));
        QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
        QVERIFY(player.isPaused());
        QVERIFY(!PlayerTest::isPlaying(player));
    }
    QCOMPARE(player.repairCount(), 0);
    QCOMPARE(player.currentIndex(), 0);
    // The fresh address is kept for the next start.
    PlaylistStore::Queue saved;
    // Reads the saved queue back, so the fresh address is shown to be written to the file and not
    // only held in memory.
    QVERIFY(PlaylistStore::loadQueue(saved) == PlaylistStore::Load::Loaded);
    QCOMPARE(saved.songs.value(0).url, m_server->url("/audio/fresh.mp3"));
}

MIRELO_PLAYER_TEST_MAIN(TestPlaybackRecovery)
#include "tst_playbackrecovery.moc"
