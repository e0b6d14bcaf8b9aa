/*
 * Checks how PlaylistManager saves and reloads its two list files through PlaylistStore: the play
 * queue with its current index and percent, and the recent list, capped at 300 entries. Malformed
 * files are read as far as they allow, or set aside as .broken so that a new file can be written,
 * and an unwritable path is only logged. On start the saved current song is selected and paused.
 * restoreLastPlayback seeks to the saved percent once per load, asks the service again for a
 * stream address, and gives way to a song the user has already chosen. The tests build the files
 * by hand with writeFile and queueOf and read them back with readFile.
 */
#include "logcapture.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"
#include "player/playliststore.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// "playlist_cache.json", "recent_cache.json" and the restore of the last song.
class TestPlayerPersistence : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void queueFileIsCompactWithFixedKeyOrder();
    void loadQueue_data();
    void loadQueue();
    void recentListMovesAndTrims();
    void recentFileForms_data();
    void recentFileForms();
    void unreadableListIsSetAside_data();
    void unreadableListIsSetAside();
    void unwritableQueueFile();
    void quittingInRoomSavesOwnQueue();
    void restore_data();
    void restore();
    void restoreAsksForAddressAnew();
    void restoreLeavesUserSongAlone();

private:
    static void writeFile(const QString &path, const QByteArray &content)
    {
        // The cache directory may not exist yet inside a fresh temporary directory, and QFile does
        // not create parent directories.
        AudioCache::ensureDirectory();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A missing or unopenable file reads as empty bytes, and the tests compare it as such.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray queueOf(int songs, int index, double percent);

    std::unique_ptr<QTemporaryDir> m_cache;
};

// Builds a queue file in the player's layout: songs 歌i/hi with an empty url, plus currentIndex and
// percent. QJsonDocument::toJson writes it indented, which the loader accepts as well.
QByteArray TestPlayerPersistence::queueOf(int songs, int index, double percent)
{
    QJsonArray list;
    for (int i = 0; i < songs; ++i) {
        list.append(QJsonObject { { "title", QStringLiteral("歌%1").arg(i) },
                                  { "songhash", QStringLiteral("h%1").arg(i) },
                                  { "url", "" },
                                  { "singername", "歌手" } });
    }
    return QJsonDocument(QJsonObject { { "playlist", list },
                                       { "currentIndex", index },
                                       { "percent", percent } })
        .toJson();
}

void TestPlayerPersistence::queueFileIsCompactWithFixedKeyOrder()
{
    PlaylistManager player;
    player.addSong("晴天", "h1", "周杰伦", "http://c/1.jpg", "叶惠美", "04:29");
    player.addSong("say \"hi\"\\\n", "h2", "a/b", "", "", "");
    // The file is compact and keeps a fixed key order (title, songhash, url, singername,
    // union_cover, album_name, duration), not the alphabetical order QJsonObject would give.
    // Quotes, backslashes and newlines are escaped.
    QCOMPARE(
        readFile(PlaylistStore::queuePath()),
        QByteArray(R"({"playlist":[{"title":"晴天","songhash":"h1","url":"","singername":"周杰伦",)"
                   R"("union_cover":"http://c/1.jpg","album_name":"叶惠美","duration":"04:29"},)"
                   R"({"title":"say \"hi\"\\\n","songhash":"h2","url":"","singername":"a/b",)"
                   R"("union_cover":"","album_name":"","duration":""}],"currentIndex":-1,)"
                   R"("percent":0})"));

    // A second manager reads the file back, including the escaped title, with no song current.
    PlaylistManager reloaded;
    QCOMPARE(reloaded.playlist().size(), 2);
    QCOMPARE(reloaded.playlist().at(1).title, QStringLiteral("say \"hi\"\\\n"));
    QCOMPARE(reloaded.playlist().at(0).album_name, QStringLiteral("叶惠美"));
    QCOMPARE(reloaded.currentIndex(), -1);

    // The float 0.3 widened to double is 0.30000001192…, yet it is written as 0.3, so the percent
    // is written in its short form.
    QCOMPARE(PlaylistStore::queueJson({}, 3, double(0.3f)),
             QByteArray(R"({"playlist":[],"currentIndex":3,"percent":0.3})"));
}

void TestPlayerPersistence::loadQueue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("hashes");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("logLine");
    const QStringList three { "h0", "h1", "h2" };
    // Index 2 of three is kept and logged with its percent. Index 3 lies outside the list, so it
    // becomes -1 while the songs still load.
    QTest::addRow("object") << queueOf(3, 2, 0.5) << three << 2
                            << "从缓存恢复播放: index= 2 percent= 0.5";
    QTest::addRow("index outside")
        << queueOf(3, 3, 0.5) << three << -1 << "从缓存加载播放列表，共 3 首歌曲";
    // An index given as a string is not a number and counts as no index.
    QTest::addRow("index not a number")
        << QByteArray(R"({"playlist":[{"songhash":"h0"}],"currentIndex":"0"})")
        << QStringList { "h0" } << -1 << "从缓存加载播放列表，共 1 首歌曲";
    // A bare array is read as the song list, and entries that are not objects (7 and "x") are
    // skipped.
    QTest::addRow("bare array") << QByteArray(
        R"([{"title":"a","songhash":"h0"},7,"x",{"songhash":"h1"}])")
                                << QStringList { "h0", "h1" } << -1
                                << "从缓存加载播放列表，共 2 首歌曲";
    QTest::addRow("empty object") << QByteArray("{}") << QStringList() << -1
                                  << "从缓存加载播放列表，共 0 首歌曲";
    // Cut-off JSON, an empty file and a lone string are all format errors and load no songs.
    QTest::addRow("garbage") << QByteArray("{\"playlist\":[") << QStringList() << -1
                             << "播放列表缓存格式错误";
    QTest::addRow("empty file") << QByteArray() << QStringList() << -1 << "播放列表缓存格式错误";
    QTest::addRow("a string") << QByteArray("\"x\"") << QStringList() << -1
                              << "播放列表缓存格式错误";
    // "none" marks the row in which no file is written at all.
    QTest::addRow("missing") << QByteArray("none") << QStringList() << -1
                             << "无播放列表缓存文件，跳过加载";
}

void TestPlayerPersistence::loadQueue()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, hashes);
    QFETCH(int, index);
    QFETCH(QString, logLine);
    if (content != "none")
        writeFile(PlaylistStore::queuePath(), content);

    LogCapture log;
    PlaylistManager player;
    QStringList loaded;
    for (const SongInfo &song : player.playlist())
        loaded << song.songhash;
    QCOMPARE(loaded, hashes);
    QCOMPARE(player.currentIndex(), index);
    QVERIFY2(!log.matching(logLine).isEmpty(), qPrintable(log.all()));
    // Files that cannot be read are set aside (unreadableListIsSetAside).
    if (content != "none" && logLine != "播放列表缓存格式错误")
        QCOMPARE(readFile(PlaylistStore::queuePath()), content);
}

void TestPlayerPersistence::recentListMovesAndTrims()
{
    PlaylistManager player;
    QSignalSpy updated(&player, &PlaylistManager::recentPlaylistUpdated);
    // 301 additions to a list capped at 300: the newest goes first and the oldest, h0, falls off.
    for (int i = 0; i < 301; ++i)
        player.addToRecent(
            PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i)));
    // One update signal for each addition, including the one that trimmed the list.
    QCOMPARE(updated.count(), 301);
    QCOMPARE(player.recentPlaylist().size(), 300);
    QCOMPARE(player.recentPlaylist().first().songhash, QStringLiteral("h300"));
    QCOMPARE(player.recentPlaylist().last().songhash, QStringLiteral("h1"));

    // Adding h150 again under a new title moves it to the front with that title and keeps a single
    // entry, so the size stays 300.
    player.addToRecent(PlayerTest::song("新标题", "h150"));
    QCOMPARE(player.recentPlaylist().size(), 300);
    QCOMPARE(player.recentPlaylist().first().title, QStringLiteral("新标题"));
    const QList<SongInfo> recent = player.recentPlaylist();
    QCOMPARE(std::count_if(recent.begin(), recent.end(),
                           [](const SongInfo &s) { return s.songhash == "h150"; }),
             1);

    const QJsonArray file = QJsonDocument::fromJson(readFile(PlaylistStore::recentPath())).array();
    QCOMPARE(file.size(), 300);
    // QJsonObject lists keys alphabetically, so this checks the set of keys; the recent file has
    // no url.
    QCOMPARE(file.first().toObject().keys(),
             (QStringList { "album_name", "duration", "singername", "songhash", "title",
                            "union_cover" }));
    // The raw bytes show the written order, title first, which differs from the alphabetical keys
    // above.
    QVERIFY(readFile(PlaylistStore::recentPath())
                .startsWith(R"([{"title":"新标题","songhash":"h150","singername":"歌手",)"));

    PlaylistManager reloaded;
    QCOMPARE(reloaded.recentPlaylist().size(), 300);
    // After the move, h300 is second, behind h150.
    QCOMPARE(reloaded.recentPlaylist().at(1).songhash, QStringLiteral("h300"));
}

void TestPlayerPersistence::recentFileForms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    // Entries that are not objects are skipped; an object, cut-off JSON or an empty file gives an
    // empty list.
    QTest::addRow("array") << QByteArray(R"([{"title":"a","songhash":"1"},3,{"songhash":"2"}])")
                           << 2;
    QTest::addRow("object") << QByteArray(R"({"title":"a"})") << 0;
    QTest::addRow("garbage") << QByteArray("[{") << 0;
    QTest::addRow("empty") << QByteArray() << 0;
}

void TestPlayerPersistence::recentFileForms()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    writeFile(PlaylistStore::recentPath(), content);
    PlaylistManager player;
    QCOMPARE(player.recentPlaylist().size(), count);
}

void TestPlayerPersistence::unreadableListIsSetAside_data()
{
    QTest::addColumn<bool>("recent");
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("queue cut short") << false << QByteArray("{\"playlist\":[{\"songhash\"");
    QTest::addRow("queue empty") << false << QByteArray();
    QTest::addRow("queue a string") << false << QByteArray("\"x\"");
    QTest::addRow("queue not text") << false << QByteArray("\xff\xfe\x00\x01", 4);
    QTest::addRow("recent cut short") << true << QByteArray("[{\"title\":");
    QTest::addRow("recent an object") << true << QByteArray(R"({"title":"a"})");
    QTest::addRow("recent empty") << true << QByteArray();
}

void TestPlayerPersistence::unreadableListIsSetAside()
{
    QFETCH(bool, recent);
    QFETCH(QByteArray, content);
    const QString path = recent ? PlaylistStore::recentPath() : PlaylistStore::queuePath();
    const QString broken = path + QStringLiteral(".broken");
    // A copy set aside by an earlier start gives way to the newer one.
    writeFile(broken, "older");
    writeFile(path, content);

    LogCapture log;
    PlaylistManager player;
    QVERIFY2(!log.matching(QStringLiteral("列表文件无法读取，已改名为: ") + broken).isEmpty(),
             qPrintable(log.all()));
    // The unreadable file has been renamed away, so its path is free.
    QVERIFY(!QFile::exists(path));
    // Adding a song writes both lists anew, while the .broken copy keeps exactly the bad bytes.
    player.addSong("歌", "h", "歌手", "", "", "");
    player.addToRecent(PlayerTest::song("歌", "h"));
    QCOMPARE(readFile(broken), content);
    QVERIFY(readFile(path).contains("\"songhash\":\"h\""));
}

void TestPlayerPersistence::unwritableQueueFile()
{
    // Directories at both file paths make writing to them fail.
    QVERIFY(QDir().mkpath(PlaylistStore::queuePath()));
    QVERIFY(QDir().mkpath(PlaylistStore::recentPath()));
    LogCapture log;
    PlaylistManager player;
    player.addSong("歌", "h", "歌手", "", "", "");
    player.addToRecent(PlayerTest::song("歌", "h"));
    // Only one line matches this text after both a queue write and a recent write, and both lists
    // in memory still grow.
    QCOMPARE(log.matching("无法写入播放列表缓存:").size(), 1);
    QCOMPARE(player.playlist().size(), 1);
    QCOMPARE(player.recentPlaylist().size(), 1);
    // The directory is left in place and not removed to make room.
    QVERIFY(QFileInfo(PlaylistStore::queuePath()).isDir());
}

void TestPlayerPersistence::quittingInRoomSavesOwnQueue()
{
    PlaylistManager player;
    for (int i = 0; i < 3; ++i) {
        const SongInfo song
            = PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i));
        PlayerTest::writeCacheFile(song, Mp3Fixture::tone(6));
        player.addSong(song.title, song.songhash, song.singername, "", "", "");
    }
    player.playSongbyindex(1);
    // Waits until more than 10% has played, so the saved percent is a real position.
    QTRY_VERIFY(player.percent() > 0.1f);
    // In Together mode the room song goes into the room queue, while saving still writes the
    // user's own three songs, index 1, and the percent taken at the switch.
    player.setPlaylistType(PlaylistManager::Together);
    const float saved = player.percent();
    player.addSong("房间", "r", "歌手", "", "", "");
    player.savePlaylistCache();

    PlaylistStore::Queue queue;
    QCOMPARE(PlaylistStore::loadQueue(queue), PlaylistStore::Load::Loaded);
    QCOMPARE(queue.songs.size(), 3);
    QCOMPARE(queue.currentIndex, 1);
    QCOMPARE(float(queue.percent), saved);
}

void TestPlayerPersistence::restore_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("toMs");
    // The tone is 6 s long. At 0.5 the position is near 3000 ms, checked within 2800..3300; 1.0
    // counts as the start, not the end.
    QTest::addRow("half") << 0.5 << 2800 << 3300;
    QTest::addRow("start") << 0.0 << 0 << 300;
    QTest::addRow("end means start") << 1.0 << 0 << 300;
}

void TestPlayerPersistence::restore()
{
    QFETCH(double, percent);
    QFETCH(int, fromMs);
    QFETCH(int, toMs);
    for (int i = 0; i < 3; ++i)
        PlayerTest::writeCacheFile(
            PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i)),
            Mp3Fixture::tone(6));
    writeFile(PlaylistStore::queuePath(), queueOf(3, 2, percent));

    PlaylistManager player;
    // Right after construction the saved song is already current and paused, before any restore is
    // asked for.
    QCOMPARE(player.currentIndex(), 2);
    QCOMPARE(player.currentTitle(), QStringLiteral("歌2"));
    QVERIFY(player.isPaused());
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    player.restoreLastPlayback();
    // The restore announces exactly one pause.
    QTRY_COMPARE(paused.count(), 1);
    QVERIFY(player.isPaused());
    QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::PausedState);
    QTRY_VERIFY(player.mediaPlayer()->position() >= fromMs);
    // Paused, the position stands still: only time shows it.
    QTest::qWait(300);
    QVERIFY2(player.mediaPlayer()->position() <= toMs,
             qPrintable(QString::number(player.mediaPlayer()->position())));
    QVERIFY(!PlayerTest::isPlaying(player));
    // The duration is shown as mm:ss, so 6 s reads 00:06.
    QCOMPARE(player.duration(), QStringLiteral("00:06"));

    // At most once per load.
    player.restoreLastPlayback();
    // A second restore would announce nothing before it pauses.
    QTest::qWait(100);
    QCOMPARE(paused.count(), 1);
}

void TestPlayerPersistence::restoreAsksForAddressAnew()
{
    StreamingHttpServer server;
    PlayerTest::useService(server);
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    answer.body
        = QJsonDocument(QJsonObject { { "url", QJsonArray { server.url("/audio/h1.mp3") } } })
              .toJson(QJsonDocument::Compact);
    server.setRoute("/api/song/url?hash=h1", answer);
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(6);
    server.setRoute("/audio/h1.mp3", audio);

    QJsonDocument queue = QJsonDocument::fromJson(queueOf(2, 1, 0.5));
    QJsonObject object = queue.object();
    QJsonArray songs = object.value("playlist").toArray();
    QJsonObject second = songs.at(1).toObject();
    // Port 1 on localhost gives a stored url that cannot be reached.
    second.insert("url", "http://127.0.0.1:1/stale.mp3");
    songs.replace(1, second);
    object.insert("playlist", songs);
    writeFile(PlaylistStore::queuePath(), QJsonDocument(object).toJson());

    PlaylistManager player;
    player.restoreLastPlayback();
    // The restore ignores the stored url and asks the service for a new one, once.
    QTRY_COMPARE(server.requestCount("/api/song/url?hash=h1"), 1);
    QTRY_COMPARE(player.mediaPlayer()->source(), QUrl(server.url("/audio/h1.mp3")));
    QTRY_VERIFY(player.mediaPlayer()->position() >= 2800);
    QVERIFY(player.isPaused());
    // The fresh address is used for playback but is not written into the queue entry.
    QCOMPARE(player.playlist().at(1).url, QStringLiteral("http://127.0.0.1:1/stale.mp3"));
}

void TestPlayerPersistence::restoreLeavesUserSongAlone()
{
    for (int i = 0; i < 3; ++i)
        PlayerTest::writeCacheFile(
            PlayerTest::song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i)),
            Mp3Fixture::tone(6));
    writeFile(PlaylistStore::queuePath(), queueOf(3, 2, 0.5));

    {
        // Chosen before the restore ran.
        PlaylistManager player;
        // Song 0 is playing before the restore runs, and the restore must not move it to song 2 at
        // half.
        player.playSongbyindex(0);
        player.restoreLastPlayback();
        // Half a second into the song the restore would have moved it.
        QTRY_VERIFY(PlayerTest::isPlaying(player) && player.mediaPlayer()->position() >= 500);
        QCOMPARE(player.currentIndex(), 0);
        QVERIFY(player.mediaPlayer()->position() < 1500);
    }
    {
        // Chosen before the restored song had loaded.
        PlaylistManager player;
        player.restoreLastPlayback();
        // Choosing song 1 right after starting the restore, before the restored song loads, takes
        // precedence.
        player.playSongbyindex(1);
        QTRY_VERIFY(PlayerTest::isPlaying(player) && player.mediaPlayer()->position() >= 500);
        QCOMPARE(player.currentIndex(), 1);
        QVERIFY(!player.isPaused());
        // A position below 1.5 s shows that no seek to the restored 50% happened.
        QVERIFY(player.mediaPlayer()->position() < 1500);
    }
}

MIRELO_PLAYER_TEST_MAIN(TestPlayerPersistence)
#include "tst_playerpersistence.moc"
