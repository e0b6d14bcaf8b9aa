// The player in together mode: the room's queue, the song the room names from
// the cache, a download or a stream, at the room's position, and damaged
// cache files. Real playback into the null sink, real HTTP.
#include "core/servicesettings.h"
#include "logcapture.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/cachestreamer.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "roomtestsupport.h"
#include "streaminghttpserver.h"
#include "testsupport.h"
#include "together/websocketclient.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// True once the media player holds either a source device or a non-empty source URL. The tests use
// its negation to show that nothing has been handed to playback yet.
bool hasSource(const PlaylistManager &player)
{
    return player.mediaPlayer()->sourceDevice() || !player.mediaPlayer()->source().isEmpty();
}

// Returns an empty array when the file cannot be opened. A missing cache file therefore compares
// unequal to the expected audio, which QTRY_COMPARE keeps retrying until the download has written
// it.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// init gives every slot its own cache directory and HTTP server, so a cache file or route left by
// one test cannot steer the cache-or-download choice in the next.
class TestTogetherPlayback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roomQueueKeepsCurrentSong();
    void cachedSongStartsAtRoomPosition();
    void tooSmallCacheFileIsFetchedAgain_data();
    void tooSmallCacheFileIsFetchedAgain();
    void smallSongStartsWhenTransferEnds();
    void newSongWhileOldOneDownloads();
    void repeatedRequestIsIgnored();
    void withoutAddressTheSongStreams();
    void unknownSongStaysSilent();
    void damagedCacheFileIsReplaced();
    void roomDrivesTwoPlayers();

private:
    // Serves hash's audio at "/audio/<hash>.mp3" and its address at "/api/song/url".
    QString serve(const QString &hash, const QByteArray &audio,
                  StreamingHttpServer::Route route = {});
    // Announces the song to the player as the room would. An empty url means the room gave no
    // address, so the player must use the cache or ask the service for one.
    void play(PlaylistManager &player, const SongInfo &song, const QString &url);

    // Owned per test; resetting it in cleanup removes the directory together with every cache file
    // written into it.
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<StreamingHttpServer> m_server;
};

void TestTogetherPlayback::init()
{
    // The player must see a cache directory with no files from earlier tests.
    // PlayerTest::useService points the player's service requests at this server.
    m_cache = TestSupport::useFreshCacheDir();
    m_server = std::make_unique<StreamingHttpServer>();
    PlayerTest::useService(*m_server);
}

void TestTogetherPlayback::cleanup()
{
    m_server.reset();
    m_cache.reset();
}

QString TestTogetherPlayback::serve(const QString &hash, const QByteArray &audio,
                                    StreamingHttpServer::Route route)
{
    // The caller's route supplies only timing fields such as chunkSize, intervalMs and holdAt,
    // because its body is overwritten here with the audio.
    const QString path = "/audio/" + hash + ".mp3";
    route.body = audio;
    m_server->setRoute(path, route);
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    answer.body = QJsonDocument(QJsonObject { { "url", QJsonArray { m_server->url(path) } } })
                      .toJson(QJsonDocument::Compact);
    // The route key includes the query string, so only a lookup for exactly this hash is answered.
    m_server->setRoute("/api/song/url?hash=" + hash, answer);
    return m_server->url(path);
}

void TestTogetherPlayback::play(PlaylistManager &player, const SongInfo &song, const QString &url)
{
    // Works on a copy, so the caller's SongInfo keeps its own url and can be announced again.
    SongInfo announced = song;
    announced.url = url;
    player.playTogetherSongFromServer(announced);
}

void TestTogetherPlayback::roomQueueKeepsCurrentSong()
{
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    QSignalSpy updated(&player, &PlaylistManager::togetherplaylistUpdated);
    const QJsonObject a {
        { "songname", "甲" },           { "songhash", "a" },
        { "singername", "歌手" },       { "album_name", "专辑" },
        { "duration", "3:45" },         { "cover_url", "https://img/a.jpg" },
        { "added_by_nickname", "Ann" }, { "added_by_avatar", "https://img/ann.jpg" }
    };
    const QJsonObject b { { "songname", "乙" }, { "songhash", "b" } };
    // Two of the four entries are not JSON objects and are dropped, leaving a queue of 2. The
    // whole call still emits togetherplaylistUpdated only once.
    player.setTogetherPlaylist({ a, "not a song", b, 7 });
    QCOMPARE(updated.size(), 1);
    QCOMPARE(player.togetherplaylist().size(), 2);
    // Queue entries map cover_url to union_cover and carry no address, so url stays empty.
    const SongInfo first = player.togetherplaylist().at(0);
    QCOMPARE(first.title, "甲");
    QCOMPARE(first.union_cover, "https://img/a.jpg");
    QCOMPARE(first.album_name, "专辑");
    QCOMPARE(first.duration, "3:45");
    QCOMPARE(first.added_by_nickname, "Ann");
    QCOMPARE(first.added_by_avatar, "https://img/ann.jpg");
    QVERIFY(first.url.isEmpty());
    QCOMPARE(player.playlistcount(), 2);

    // The current song moves with the queue; a queue without it leaves the index alone.
    serve("b", Mp3Fixture::tone(3));
    play(player, PlayerTest::song("乙", "b"), QString());
    QCOMPARE(player.currentIndex(), 1);
    QSignalSpy index(&player, &PlaylistManager::currentIndexChanged);
    // After the reorder to {b, a}, the index follows "b" to 0 with one signal. The queue {a} lacks
    // "b", so the index stays at 0 and no second signal comes.
    player.setTogetherPlaylist({ b, a });
    QCOMPARE(player.currentIndex(), 0);
    QCOMPARE(index.size(), 1);
    player.setTogetherPlaylist({ a });
    QCOMPARE(player.currentIndex(), 0);
    QCOMPARE(index.size(), 1);
}

void TestTogetherPlayback::cachedSongStartsAtRoomPosition()
{
    // A 20 s tone in the cache with a pending fraction of 0.4 should start near 0.4 × 20000 = 8000
    // ms. The checks allow ≥7800 and <12000 to absorb start-up timing.
    const SongInfo song = PlayerTest::song("缓存歌", "c1");
    PlayerTest::writeCacheFile(song, Mp3Fixture::tone(20));
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    LogCapture log;
    player.setPendingSeekFraction(0.4);
    play(player, song, QString());
    // A song missing from the together queue is placed at index 0 of that queue and at the head of
    // the recent list.
    QCOMPARE(player.currentIndex(), 0);
    QCOMPARE(player.togetherplaylist().at(0).songhash, "c1");
    QCOMPARE(player.recentPlaylist().at(0).songhash, "c1");
    QCOMPARE(log.matching("一起听 - 使用本地缓存:").size(), 1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() >= 7800);
    QVERIFY(player.mediaPlayer()->position() < 12000);
    QVERIFY(!player.isPaused());
    // The cache hit means the address lookup is never requested.
    QCOMPARE(m_server->requestCount("/api/song/url?hash=c1"), 0);
}

void TestTogetherPlayback::tooSmallCacheFileIsFetchedAgain_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fetched");
    // The boundary sits at exactly 10240 bytes: a file of that size is still too small and is
    // fetched again, while one byte more is used from the cache.
    QTest::addRow("10240 bytes") << 10240 << true;
    QTest::addRow("10241 bytes") << 10241 << false;
}

void TestTogetherPlayback::tooSmallCacheFileIsFetchedAgain()
{
    QFETCH(int, size);
    QFETCH(bool, fetched);
    const SongInfo song = PlayerTest::song("小文件", "s1");
    const QByteArray audio = Mp3Fixture::tone(4);
    // Only a prefix of the 4 s tone is written, so the cache file is a truncated copy of the
    // served audio.
    PlayerTest::writeCacheFile(song, audio.left(size));
    const QString url = serve("s1", audio);
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    LogCapture log;
    play(player, song, url);
    if (fetched) {
        QCOMPARE(log.matching("一起听 - 缓存文件过小，删除并重新下载:").size(), 1);
        // The refetch replaces the prefix with the full served audio, and the audio is requested
        // exactly once.
        QTRY_COMPARE(fileBytes(AudioCache::filePath(song)), audio);
        QTRY_VERIFY(PlayerTest::isPlaying(player));
        QCOMPARE(m_server->requestCount("/audio/s1.mp3"), 1);
    } else {
        QCOMPARE(log.matching("一起听 - 使用本地缓存:").size(), 1);
        // A file over the bound is played as it stands, even though it is truncated.
        QCOMPARE(player.mediaPlayer()->source(), QUrl::fromLocalFile(AudioCache::filePath(song)));
        // A download that must not start announces nothing: only time shows it.
        QTest::qWait(300);
        QCOMPARE(m_server->requestCount("/audio/s1.mp3"), 0);
    }
}

void TestTogetherPlayback::smallSongStartsWhenTransferEnds()
{
    const QByteArray audio = Mp3Fixture::tone(25);
    // The whole 25 s tone is smaller than the start threshold, so playback cannot start
    // mid-transfer. The 40000-byte chunks every 150 ms keep the transfer slow enough to observe
    // progress above 0.2 with no source set.
    QVERIFY(audio.size() < CacheStreamer::startThreshold);
    StreamingHttpServer::Route slow;
    slow.chunkSize = 40000;
    slow.intervalMs = 150;
    const QString url = serve("small", audio, slow);
    SongInfo song = PlayerTest::song("短歌", "small");
    // Of unknown length, a download starts playing only from the fixed threshold.
    song.duration.clear();
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    // A room position is not applied on this path: the song starts from the beginning.
    player.setPendingSeekFraction(0.5);
    play(player, song, url);
    // Progress is partway and no source is set yet. Playback starts only when progress reaches
    // exactly 1.0 and the cache file holds all of the audio.
    QTRY_VERIFY(player.downloadProgress() > 0.2);
    QVERIFY(!hasSource(player));
    QVERIFY(player.downloadProgress() < 1.0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QCOMPARE(player.downloadProgress(), 1.0);
    QCOMPARE(fileBytes(AudioCache::filePath(song)), audio);
    // A seek that must not come announces nothing: only time shows it.
    QTest::qWait(500);
    // Starting at 0.5 would put the position near 12.5 s. Under 3 s after the wait shows the song
    // started from the beginning.
    QVERIFY(player.mediaPlayer()->position() < 3000);
}

void TestTogetherPlayback::newSongWhileOldOneDownloads()
{
    // 64 KiB chunks every 20 ms, stalled at 700000 bytes, leave the first download unfinished
    // while it is already playing (see the comment on the next play).
    const QByteArray longAudio = Mp3Fixture::tone(60);
    StreamingHttpServer::Route held;
    held.chunkSize = 64 * 1024;
    held.intervalMs = 20;
    held.holdAt = 700000;
    const QString url = serve("long", longAudio, held);
    const SongInfo first = PlayerTest::song("长歌", "long");
    const SongInfo second = PlayerTest::song("第二首", "next");
    // The second song is already cached, so it starts without any network request.
    PlayerTest::writeCacheFile(second, Mp3Fixture::tone(10));

    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    play(player, first, url);
    QTRY_VERIFY(PlayerTest::isPlaying(player)); // handed over at the threshold, still downloading
    QVERIFY(player.downloadProgress() < 1.0);

    play(player, second, QString());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    const QUrl secondSource = player.mediaPlayer()->source();
    QCOMPARE(secondSource, QUrl::fromLocalFile(AudioCache::filePath(second)));
    // Progress reports 1.0 for the cached song even while the old download is still held.
    QCOMPARE(player.downloadProgress(), 1.0);
    // Created after the switch, so any progress signal caused by the old download finishing is
    // counted.
    QSignalSpy progress(&player, &PlaylistManager::downloadProgressChanged);

    // The released download still completes its cache file, but the source, progress and current
    // hash stay with the second song.
    m_server->release("/audio/long.mp3");
    QTRY_COMPARE(fileBytes(AudioCache::filePath(first)), longAudio);
    // A switch that must not come announces nothing: only time shows it.
    QTest::qWait(200);
    QCOMPARE(player.mediaPlayer()->source(), secondSource);
    QCOMPARE(progress.size(), 0);
    QCOMPARE(player.currentSonghash(), "next");
}

void TestTogetherPlayback::repeatedRequestIsIgnored()
{
    const SongInfo song = PlayerTest::song("重复", "r1");
    PlayerTest::writeCacheFile(song, Mp3Fixture::tone(5));
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    play(player, song, QString());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // Created only after the first start, so only the repeated request is captured.
    LogCapture log;
    QSignalSpy index(&player, &PlaylistManager::currentIndexChanged);
    play(player, song, QString());
    // A request for the song already being started is dropped with a log line and leaves the index
    // alone.
    QCOMPARE(log.matching("一起听 - 跳过重复播放请求:").size(), 1);
    QCOMPARE(index.size(), 0);
    // Once cleared (the room restarted the song), the same song is started again.
    player.clearLastTogetherHash();
    play(player, song, QString());
    QCOMPARE(index.size(), 1);
}

void TestTogetherPlayback::withoutAddressTheSongStreams()
{
    const QByteArray audio = Mp3Fixture::tone(8);
    // The route is served, but the song is announced with no url, so the player must look the
    // address up itself.
    const QString url = serve("st", audio);
    const SongInfo song = PlayerTest::song("流", "st");
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    play(player, song, QString());
    // The player reports paused at once, before the stream has started.
    QVERIFY(player.isPaused());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QVERIFY(!player.isPaused());
    // The looked-up address is played directly after one lookup, and no cache file is written for
    // the streamed song.
    QCOMPARE(player.mediaPlayer()->source(), QUrl(url));
    QCOMPARE(m_server->requestCount("/api/song/url?hash=st"), 1);
    QVERIFY(!QFileInfo::exists(AudioCache::filePath(song)));
}

void TestTogetherPlayback::unknownSongStaysSilent()
{
    StreamingHttpServer::Route empty;
    empty.contentType = "application/json";
    // An empty url array is how the service says it has no address for the hash.
    empty.body = R"({"url":[]})";
    m_server->setRoute("/api/song/url?hash=none", empty);
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    LogCapture log;
    play(player, PlayerTest::song("无", "none"), QString());
    // The lookup failure is only logged. The player gets no source and stays paused, yet still
    // takes "none" as its current hash.
    QTRY_COMPARE(log.matching("一起听模式 - 无法获取歌曲URL，hash:").size(), 1);
    QVERIFY(!hasSource(player));
    QVERIFY(player.isPaused());
    QCOMPARE(player.currentSonghash(), "none");
}

void TestTogetherPlayback::damagedCacheFileIsReplaced()
{
    const SongInfo song = PlayerTest::song("坏文件", "bad");
    // 40000 bytes, well over the 10240-byte bound, so the size check passes and the file must be
    // rejected as damaged instead.
    QByteArray garbage(40000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    PlayerTest::writeCacheFile(song, garbage);
    const QByteArray audio = Mp3Fixture::tone(6);
    const QString url = serve("bad", audio);

    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    LogCapture log;
    play(player, song, url);
    QTRY_COMPARE(log.matching("一起听 - 缓存文件损坏，删除并重新下载:").size(), 1);
    QTRY_COMPARE(fileBytes(AudioCache::filePath(song)), audio);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // The damaged file is logged, replaced by the served audio with a single download, and then
    // played.
    QCOMPARE(m_server->requestCount("/audio/bad.mp3"), 1);
}

void TestTogetherPlayback::roomDrivesTwoPlayers()
{
    RoomServerProcess room;
    // A real room server process is started. The environment variable followed by
    // ServiceSettings::reload makes the clients connect to it rather than to any configured room.
    QVERIFY(room.start({ "--progress-interval", "300" }));
    qputenv("MIRELO_ROOM_SERVER", room.address().toUtf8());
    ServiceSettings::reload();
    serve("t1", Mp3Fixture::tone(40));
    // Gives t2 different tone parameters from t1, so the two songs are distinct files.
    serve("t2", Mp3Fixture::tone(40, 128, 660));

    PlaylistManager playerA;
    PlaylistManager playerB;
    // Each client drives its own player. Both join room "live" with ids "1" and "2", and
    // connecting switches the player to Together mode.
    WebSocketClient a(&playerA, nullptr);
    WebSocketClient b(&playerB, nullptr);
    a.setUrl("live", "1");
    b.setUrl("live", "2");
    QTRY_VERIFY(a.isConnected() && b.isConnected());
    QCOMPARE(playerA.type(), PlaylistManager::Together);

    a.addSongToTogether("第一首", "t1", "歌手", "专辑", "0:40", "");
    // A song added by A starts on both players, and B's queue holds it.
    QTRY_VERIFY(PlayerTest::isPlaying(playerA) && PlayerTest::isPlaying(playerB));
    QCOMPARE(playerB.currentSonghash(), "t1");
    QCOMPARE(playerB.togetherplaylist().size(), 1);

    // Pause and resume in the room reach the other player.
    a.pauseTogether();
    QTRY_VERIFY(!PlayerTest::isPlaying(playerB) && playerB.isPaused());
    // A stops too, so the pause takes effect through the room and not only on the other member.
    QTRY_VERIFY(!PlayerTest::isPlaying(playerA));
    a.resumeTogether();
    QTRY_VERIFY(PlayerTest::isPlaying(playerB) && PlayerTest::isPlaying(playerA));

    // A member that drifts is pulled back by the progress broadcasts.
    QTRY_VERIFY(playerB.mediaPlayer()->position() > 1000);
    // B jumps to 80% of the 40 s song, 32 s in. Within 5 s the progress broadcasts bring B back to
    // within 3 s of A.
    playerB.seekToFraction(0.8);
    QTRY_VERIFY(playerB.mediaPlayer()->position() > 30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        qAbs(playerB.mediaPlayer()->position() - playerA.mediaPlayer()->position()) < 3000, 5000);

    // Next in the room: both play the second song.
    a.addSongToTogether("第二首", "t2", "歌手", "专辑", "0:40", "");
    QTRY_COMPARE(playerB.togetherplaylist().size(), 2);
    // Next requested by B moves both players, including A.
    b.playNextTogether();
    QTRY_VERIFY(playerA.currentSonghash() == "t2" && playerB.currentSonghash() == "t2");
    QTRY_VERIFY(PlayerTest::isPlaying(playerA) && PlayerTest::isPlaying(playerB));

    // Leaving puts B back on its own queue, paused.
    b.disconnectFromServer();
    // Leaving takes effect at once: B is in Normal mode and paused with no wait, while A keeps
    // playing.
    QCOMPARE(playerB.type(), PlaylistManager::Normal);
    QVERIFY(playerB.isPaused());
    QTRY_VERIFY(!PlayerTest::isPlaying(playerB));
    QVERIFY(PlayerTest::isPlaying(playerA));
}

MIRELO_PLAYER_TEST_MAIN(TestTogetherPlayback)
#include "tst_togetherplayback.moc"
