/*
 * Exercises PlaylistManager's queue editing, navigation, play/pause and seek controls, and its
 * switch between the own queue and the room (Together) queue. Each test builds its own
 * PlaylistManager over the fresh cache directory that init sets up, fills it through PlayerTest
 * helpers, then checks the result three ways: signals through QSignalSpy, log lines through
 * LogCapture, and the saved queue through queueFile. One test instead gets its song address from a
 * local StreamingHttpServer. Loading and playback change state asynchronously, so most checks poll
 * with QTRY_ macros. Where something must not happen, nothing is signalled, so a fixed wait is
 * used instead.
 */
#include "logcapture.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"
#include "player/playliststore.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// The queue operations, navigation, play/pause/seek and the switch between
// the user's queue and the room's queue. Songs are cached, so they play from
// files into the null sink.
class TestPlayerQueue : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts with an empty cache directory.
    // Assigning the new QTemporaryDir destroys the previous one, which removes that directory.
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void addingKnownHashChangesNothing();
    void addSongNextPosition_data();
    void addSongNextPosition();
    void removeSong_data();
    void removeSong();
    void clearKeepsPlaying();
    void navigation_data();
    void navigation();
    void navigationOnEmptyQueue();
    void addandplayPlaysExistingEntry();
    void playstopToggles();
    void seekingWhilePausedResumes();
    void endOfSongAdvances();
    void roomQueueRouting();
    void leavingRoomRestoresSongPaused();
    void leavingRoomUnloadsRoomSong_data();
    void leavingRoomUnloadsRoomSong();
    void roomControls();
    void pendingSeekAppliesToNextRoomSong();
    void lateAddressPlaysTheSongWhereItMoved();

private:
    // Returns an empty array when the file cannot be opened, so before-and-after snapshots can
    // still be compared when nothing was saved.
    static QByteArray queueFile()
    {
        QFile file(PlaylistStore::queuePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Holds the current test's cache directory alive until the next init replaces it.
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestPlayerQueue::addingKnownHashChangesNothing()
{
    PlaylistManager player;
    PlayerTest::fillQueue(player, 2);
    // The spy is attached after filling the queue, so it counts only what the duplicate adds below
    // emit.
    QSignalSpy updated(&player, &PlaylistManager::playlistUpdated);
    const QByteArray saved = queueFile();

    // "h0" is already in the queue, so this add must leave the list, the title at row 0 and the
    // saved file untouched, and emit no update.
    player.addSong("另一个标题", "h0", "别人", "", "", "");
    QCOMPARE(updated.count(), 0);
    QCOMPARE(player.playlistcount(), 2);
    QCOMPARE(player.playlist().at(0).title, QStringLiteral("歌0"));
    QCOMPARE(queueFile(), saved);

    // A known hash ("h1", at row 1) is ignored by addSongNext as well.
    player.addSongNext("另一个标题", "h1", "别人", "", "", "");
    QCOMPARE(updated.count(), 0);
    QCOMPARE(player.playlist().at(1).title, QStringLiteral("歌1"));

    // Hashes are compared exactly.
    player.addSong("大写", "H0", "歌手", "", "", "");
    // The case-changed hash is treated as new: one update, and the count goes from 2 to 3.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(player.playlistcount(), 3);
}

void TestPlayerQueue::addSongNextPosition_data()
{
    // Each row gives the queue size, the row to load paused (-1 for none) and where addSongNext
    // must insert. Without a current song the insert lands at row 0; otherwise it lands at current
    // + 1. For example, current 2 in a queue of 3 gives row 3, the end.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("position");
    QTest::addRow("empty queue") << 0 << -1 << 0;
    QTest::addRow("no current song") << 3 << -1 << 0;
    QTest::addRow("after the first") << 3 << 0 << 1;
    QTest::addRow("after the last") << 3 << 2 << 3;
}

void TestPlayerQueue::addSongNextPosition()
{
    QFETCH(int, size);
    QFETCH(int, current);
    QFETCH(int, position);
    PlaylistManager player;
    PlayerTest::fillQueue(player, size);
    // loadSongPaused sets the current row without starting playback.
    if (current >= 0)
        player.loadSongPaused(current);
    QSignalSpy updated(&player, &PlaylistManager::playlistUpdated);
    player.addSongNext("下一首", "next", "歌手", "", "", "");
    QCOMPARE(updated.count(), 1);
    QCOMPARE(player.playlist().at(position).songhash, QStringLiteral("next"));
    // Inserting after the current row must not move the current index.
    QCOMPARE(player.currentIndex(), current);
    // The inserted song is written to the queue file at once.
    QVERIFY(queueFile().contains("\"songhash\":\"next\""));
}

void TestPlayerQueue::removeSong_data()
{
    // There are four songs, with row 2 playing. Removing row 0 shifts the current index to 1 and
    // emits one index change. Removing row 2 clears the current song (index -1, empty hash).
    // Removing row 3, or an index outside 0..3, keeps index 2 and emits no index change.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("currentHash");
    QTest::addColumn<int>("indexSignals");
    QTest::addRow("before the current") << 0 << 1 << "h2" << 1;
    QTest::addRow("the current") << 2 << -1 << "" << 1;
    QTest::addRow("after the current") << 3 << 2 << "h2" << 0;
    QTest::addRow("out of range") << 4 << 2 << "h2" << 0;
    QTest::addRow("negative") << -1 << 2 << "h2" << 0;
}

void TestPlayerQueue::removeSong()
{
    QFETCH(int, index);
    QFETCH(int, current);
    QFETCH(QString, currentHash);
    QFETCH(int, indexSignals);
    PlaylistManager player;
    PlayerTest::fillQueue(player, 4);
    player.playSongbyindex(2);
    // Playback starts asynchronously, so the test polls until it is audible.
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    QSignalSpy updated(&player, &PlaylistManager::playlistUpdated);

    player.removeSong(index);
    // Only rows 0 to 3 exist in a queue of four; any other index must change neither the count nor
    // emit an update.
    const bool inRange = index >= 0 && index < 4;
    QCOMPARE(player.playlistcount(), inRange ? 3 : 4);
    QCOMPARE(updated.count(), inRange ? 1 : 0);
    QCOMPARE(player.currentIndex(), current);
    QCOMPARE(player.currentSonghash(), currentHash);
    QCOMPARE(indexChanged.count(), indexSignals);
    if (indexSignals)
        QCOMPARE(indexChanged.first().first().toInt(), current);
    // Removing a row never stops the sound, not even when the removed row is the one playing.
    QVERIFY(PlayerTest::isPlaying(player));
    if (inRange) {
        // The file is compared only up to the "percent" key. The list and index before it must
        // equal queueJson for the new queue.
        const QByteArray expected
            = PlaylistStore::queueJson(player.playlist(), player.currentIndex(), 0);
        QVERIFY(queueFile().startsWith(expected.left(expected.indexOf("\"percent\""))));
    }
}

void TestPlayerQueue::clearKeepsPlaying()
{
    PlaylistManager player;
    PlayerTest::fillQueue(player, 2);
    player.playSongbyindex(1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    // Clearing empties the list, resets the index to -1 with one signal and an empty title, and
    // still leaves the song playing.
    player.clearPlaylist();
    QCOMPARE(player.playlistcount(), 0);
    QCOMPARE(indexChanged.count(), 1);
    QCOMPARE(player.currentIndex(), -1);
    QCOMPARE(player.currentTitle(), QString());
    QVERIFY(PlayerTest::isPlaying(player));
    // The saved file must then start with an empty list and index -1.
    QVERIFY(queueFile().startsWith("{\"playlist\":[],\"currentIndex\":-1,"));
}

void TestPlayerQueue::navigation_data()
{
    // The queue holds h0, h1 and h2. Without a current song, previous goes to the last row (2) and
    // next goes to the first (0). From row 0, previous wraps to 2; from row 2, next wraps to 0.
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("expected");
    QTest::addRow("previous without current") << -1 << false << 2;
    QTest::addRow("previous from first wraps") << 0 << false << 2;
    QTest::addRow("previous") << 2 << false << 1;
    QTest::addRow("next without current") << -1 << true << 0;
    QTest::addRow("next") << 0 << true << 1;
    QTest::addRow("next from last wraps") << 2 << true << 0;
}

void TestPlayerQueue::navigation()
{
    QFETCH(int, current);
    QFETCH(bool, next);
    QFETCH(int, expected);
    PlaylistManager player;
    PlayerTest::fillQueue(player, 3);
    if (current >= 0)
        player.loadSongPaused(current);
    if (next)
        player.playNext();
    else
        player.playPrevious();
    QCOMPARE(player.currentIndex(), expected);
    QCOMPARE(player.currentSonghash(), QStringLiteral("h%1").arg(expected));
    // Navigation always plays, even when the starting song was only loaded paused.
    QVERIFY(!player.isPaused());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // The song that was moved to is put first in the recent list.
    QCOMPARE(player.recentPlaylist().value(0).songhash, QStringLiteral("h%1").arg(expected));
}

void TestPlayerQueue::navigationOnEmptyQueue()
{
    PlaylistManager player;
    LogCapture log;
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    player.playNext();
    player.playPrevious();
    player.playSongbyindex(0);
    player.playSongbyhasg("none");
    // Four calls on an empty queue produce exactly three matching log lines, and change neither
    // the index nor the paused state.
    QCOMPARE(log.matching("索引出错！").size(), 3);
    QCOMPARE(indexChanged.count(), 0);
    QCOMPARE(paused.count(), 0);
}

void TestPlayerQueue::addandplayPlaysExistingEntry()
{
    PlaylistManager player;
    PlayerTest::fillQueue(player, 2);
    QSignalSpy updated(&player, &PlaylistManager::playlistUpdated);
    // "h1" already sits at row 1, so addandplay plays that row instead of adding a copy, and emits
    // no update.
    player.addandplay("歌1", "h1", "歌手", "", "", "");
    QCOMPARE(updated.count(), 0);
    QCOMPARE(player.playlistcount(), 2);
    QCOMPARE(player.currentIndex(), 1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));

    // An unknown hash is appended and emits one update.
    player.addandplay("新歌", "h9", "歌手", "", "", "");
    QCOMPARE(player.playlistcount(), 3);
    QCOMPARE(updated.count(), 1);
}

void TestPlayerQueue::playstopToggles()
{
    PlaylistManager player;
    LogCapture log;
    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    player.playstop();
    // With nothing loaded, playstop only logs the message; it emits nothing and stays paused.
    QCOMPARE(log.matching("没设置URL，无法播放!").size(), 1);
    QCOMPARE(paused.count(), 0);
    QVERIFY(player.isPaused());

    PlayerTest::fillQueue(player, 1);
    player.loadSongPaused(0);
    QVERIFY(player.isPaused());
    QVERIFY(!PlayerTest::isPlaying(player));
    // Cleared so that only the two toggles below are counted.
    paused.clear();
    player.playstop();
    QVERIFY(!player.isPaused());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    player.playstop();
    QVERIFY(player.isPaused());
    // The second toggle pauses the media player rather than stopping it, so playback can resume
    // from the same point.
    QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::PausedState);
    QCOMPARE(paused.count(), 2);
}

void TestPlayerQueue::seekingWhilePausedResumes()
{
    PlaylistManager player;
    LogCapture log;
    player.setposistion(0.5f);
    // Seeking with no source only logs.
    QCOMPARE(log.matching("未在播放状态且无有效源").size(), 1);

    // One 6-second song, as the "00:06" duration confirms.
    PlayerTest::fillQueue(player, 1, 6);
    player.loadSongPaused(0);
    QTRY_COMPARE(player.duration(), QStringLiteral("00:06"));
    // Seeking while paused also resumes. Half of 6 s puts the song at 3 s. The percent must reach
    // 0.5 but stay under 0.8 (4.8 s), and the elapsed text still reads "00:0x".
    player.setposistion(0.5f);
    QVERIFY(!player.isPaused());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.percent() >= 0.5f);
    QVERIFY(player.percent() < 0.8f);
    QCOMPARE(player.percentstr().left(4), QStringLiteral("00:0"));
}

void TestPlayerQueue::endOfSongAdvances()
{
    PlaylistManager player;
    // Two songs of 1.5 s each.
    PlayerTest::fillQueue(player, 2, 1.5);
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    QList<bool> pausedStates;
    connect(&player, &PlaylistManager::isPausedChanged, this,
            [&] { pausedStates.append(player.isPaused()); });
    player.playSongbyindex(0);
    // The end of song 0 must move the queue to row 1 within 8 s.
    QTRY_COMPARE_WITH_TIMEOUT(player.currentIndex(), 1, 8000);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // The paused state reads false at the first start, true when song 0 ends, and false again when
    // song 1 starts.
    QCOMPARE(pausedStates, (QList<bool> { false, true, false }));

    // In Together mode the room decides: the song only ends.
    player.setPlaylistType(PlaylistManager::Together);
    player.addSong("歌0", "h0", "歌手", "", "", "");
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // The room's single song plays to its end, and the player then stays paused.
    QTRY_VERIFY_WITH_TIMEOUT(player.isPaused(), 8000);
    // A next song that must not start announces nothing: only time shows it.
    QTest::qWait(400);
    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(!PlayerTest::isPlaying(player));
}

void TestPlayerQueue::roomQueueRouting()
{
    // Entering Together mode resets the index to -1, and playlistcount then reports the room queue
    // (0). Adding, removing and clearing act on togetherplaylist and emit togetherplaylistUpdated.
    // Meanwhile the own queue keeps its 2 songs and its saved file stays byte-identical.
    PlaylistManager player;
    PlayerTest::fillQueue(player, 2);
    player.loadSongPaused(1);
    const QByteArray saved = queueFile();

    QSignalSpy typeChanged(&player, &PlaylistManager::playlist_typeChanged);
    QSignalSpy roomUpdated(&player, &PlaylistManager::togetherplaylistUpdated);
    player.setPlaylistType(PlaylistManager::Together);
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(player.type(), PlaylistManager::Together);
    QCOMPARE(player.currentIndex(), -1);
    QCOMPARE(player.playlistcount(), 0);

    player.addSong("房间1", "r1", "歌手", "", "", "");
    player.addSong("房间2", "r2", "歌手", "", "", "");
    QCOMPARE(roomUpdated.count(), 2);
    QCOMPARE(player.playlistcount(), 2);
    QCOMPARE(player.togetherplaylist().at(1).songhash, QStringLiteral("r2"));
    QCOMPARE(player.playlist().size(), 2);
    player.removeSong(0);
    QCOMPARE(player.togetherplaylist().size(), 1);
    player.clearPlaylist();
    QCOMPARE(player.togetherplaylist().size(), 0);
    QCOMPARE(player.playlist().size(), 2);
    QCOMPARE(queueFile(), saved);

    // "Play next" always goes to the user's own queue.
    player.addSongNext("下一首", "n", "歌手", "", "", "");
    QCOMPARE(player.playlist().size(), 3);
    // The song lands at row 0 of the own queue, ahead of both earlier songs, and is saved.
    QCOMPARE(player.playlist().at(0).songhash, QStringLiteral("n"));
    QVERIFY(queueFile().contains("\"songhash\":\"n\""));

    // An unknown type value leaves the type at Together.
    player.setPlaylistType(7);
    QCOMPARE(player.type(), PlaylistManager::Together);
    player.setPlaylistType(PlaylistManager::Together);
    QCOMPARE(typeChanged.count(), 2);
}

void TestPlayerQueue::leavingRoomRestoresSongPaused()
{
    // Song h1 plays from row 1. Entering the room pauses it, and the room then plays its own row
    // 0. Leaving must bring back row 1 with h1 loaded from its cache file but paused.
    PlaylistManager player;
    PlayerTest::fillQueue(player, 3);
    player.playSongbyindex(1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));

    player.setPlaylistType(PlaylistManager::Together);
    QVERIFY(player.isPaused());
    QVERIFY(!PlayerTest::isPlaying(player));
    player.addSong("歌2", "h2", "歌手", "", "", "");
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));

    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    player.setPlaylistType(PlaylistManager::Normal);
    QCOMPARE(player.currentIndex(), 1);
    QCOMPARE(player.currentSonghash(), QStringLiteral("h1"));
    QVERIFY(player.isPaused());
    QCOMPARE(indexChanged.last().first().toInt(), 1);
    // The test waits for loading to finish, so the no-playback check below cannot pass just
    // because loading is still pending.
    QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
    // A start that must not come announces nothing: only time shows it.
    QTest::qWait(300);
    QVERIFY(!PlayerTest::isPlaying(player));
    QCOMPARE(player.mediaPlayer()->source(),
             QUrl::fromLocalFile(AudioCache::filePath(PlayerTest::song("歌1", "h1"))));
}

void TestPlayerQueue::leavingRoomUnloadsRoomSong_data()
{
    // Each row gives the own row to load paused (-1 for none), the room row to play, whether "play
    // next" is used while in the room, and the own hash expected after leaving.
    QTest::addColumn<int>("ownIndex");
    QTest::addColumn<int>("roomIndex");
    QTest::addColumn<bool>("addNextInRoom");
    QTest::addColumn<QString>("expectedHash");

    // The room's index also exists in the own queue.
    QTest::addRow("no own song") << -1 << 1 << false << QString();
    // "Play next" inserts after the room's index, before the own current song.
    QTest::addRow("own song stays after a song added next")
        << 1 << 0 << true << QStringLiteral("h1");
}

void TestPlayerQueue::leavingRoomUnloadsRoomSong()
{
    QFETCH(int, ownIndex);
    QFETCH(int, roomIndex);
    QFETCH(bool, addNextInRoom);
    QFETCH(QString, expectedHash);

    PlaylistManager player;
    PlayerTest::fillQueue(player, 3);
    if (ownIndex >= 0)
        player.loadSongPaused(ownIndex);
    player.setPlaylistType(PlaylistManager::Together);
    // Room songs r0 and r1 get 6-second cache files so they can actually play.
    for (const QString &hash : { QStringLiteral("r0"), QStringLiteral("r1") }) {
        const SongInfo song = PlayerTest::song(hash, hash);
        PlayerTest::writeCacheFile(song, Mp3Fixture::tone(6));
        player.addSong(song.title, song.songhash, song.singername, "", "", "");
    }
    player.playSongbyindex(roomIndex);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    if (addNextInRoom)
        player.addSongNext("下一首", "n", "歌手", "", "", "");

    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    QSignalSpy songChanged(&player, &PlaylistManager::currentSongChanged);
    player.setPlaylistType(PlaylistManager::Normal);
    QCOMPARE(player.currentSonghash(), expectedHash);
    // After leaving, the index must not point past the end of the own queue.
    QVERIFY(player.currentIndex() < int(player.playlist().size()));
    // -2 stands for "no index signal". When an index signal did come, its last value must match
    // the current index.
    QCOMPARE(indexChanged.isEmpty() ? -2 : indexChanged.last().first().toInt(),
             player.currentIndex());
    // The room song is always unloaded, so currentSongChanged fires in both cases.
    QVERIFY(!songChanged.isEmpty());
    QVERIFY(player.isPaused());
    if (expectedHash.isEmpty()) {
        // Without an own song there is no current row, no source and an elapsed time of "00:00".
        QCOMPARE(player.currentIndex(), -1);
        QVERIFY(!PlayerTest::isPlaying(player));
        QVERIFY(player.mediaPlayer()->source().isEmpty());
        QCOMPARE(player.percentstr(), QStringLiteral("00:00"));
        // Play has nothing to resume.
        player.playstop();
        // A start that must not come announces nothing: only time shows it.
        QTest::qWait(300);
        QVERIFY(!PlayerTest::isPlaying(player));
        QVERIFY(player.isPaused());
    } else {
        // Otherwise the own song h1 is reloaded from its cache file but not started.
        QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
        QCOMPARE(player.mediaPlayer()->source(),
                 QUrl::fromLocalFile(AudioCache::filePath(PlayerTest::song("歌1", "h1"))));
    }
}

void TestPlayerQueue::roomControls()
{
    PlaylistManager player;
    // One 6-second song. Seeking before anything is loaded must do nothing.
    PlayerTest::fillQueue(player, 1, 6);
    player.seekToFraction(0.5); // nothing loaded: no effect
    player.loadSongPaused(0);
    QTRY_VERIFY(player.mediaPlayer()->duration() > 0);

    QSignalSpy paused(&player, &PlaylistManager::isPausedChanged);
    // Asking for the state already in place emits nothing, so resuming twice emits only one
    // signal.
    player.pauseOrResume(true); // already paused
    QCOMPARE(paused.count(), 0);
    player.pauseOrResume(false);
    QVERIFY(!player.isPaused());
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    player.pauseOrResume(false);
    QCOMPARE(paused.count(), 1);

    player.seekToFraction(0.5);
    // Half of 6000 ms is 3000; the 2900 threshold leaves a margin.
    QTRY_VERIFY(player.mediaPlayer()->position() >= 2900);
    player.pauseOrResume(true);
    QVERIFY(player.isPaused());
    // Pausing through pauseOrResume pauses the media player itself.
    QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::PausedState);
    QCOMPARE(paused.count(), 2);
}

void TestPlayerQueue::pendingSeekAppliesToNextRoomSong()
{
    PlaylistManager player;
    player.setPlaylistType(PlaylistManager::Together);
    for (const QString &hash : { QStringLiteral("r0"), QStringLiteral("r1") }) {
        const SongInfo song = PlayerTest::song(hash, hash);
        PlayerTest::writeCacheFile(song, Mp3Fixture::tone(8));
        player.addSong(song.title, song.songhash, song.singername, "", "", "");
    }
    // The fraction is set before any song plays. With 8-second tones, half is 4000 ms, checked
    // against 3900 to leave a margin.
    player.setPendingSeekFraction(0.5);
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() >= 3900);

    // The second song starts near its beginning, so the pending seek is applied once and not
    // again.
    player.playSongbyindex(1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QTRY_VERIFY(player.mediaPlayer()->position() > 200);
    QVERIFY(player.mediaPlayer()->position() < 3000);
}

// The address of a chosen song arrives after a song above it left the queue:
// the song plays at its new row.
void TestPlayerQueue::lateAddressPlaysTheSongWhereItMoved()
{
    StreamingHttpServer server;
    PlayerTest::useService(server);
    // The server serves a 3-second mp3. It answers the address request for hash "late" with a JSON
    // object whose "url" array holds that mp3's address.
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(3);
    server.setRoute("/audio/late.mp3", audio);
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    answer.body
        = QJsonDocument(QJsonObject { { "url", QJsonArray { server.url("/audio/late.mp3") } } })
              .toJson(QJsonDocument::Compact);
    server.setRoute("/api/song/url?hash=late", answer);

    PlaylistManager player;
    PlayerTest::fillQueue(player, 1);
    player.addSong("迟", "late", "歌手", "", "", "");
    // Row 0 is removed before the answer arrives, which moves the waiting song up to row 0.
    player.playSongbyindex(1); // the address is asked for
    player.removeSong(0);

    // Once the answer arrives, the song plays at row 0, and its entry stores the served url.
    QTRY_COMPARE(player.currentSonghash(), QStringLiteral("late"));
    QCOMPARE(player.currentIndex(), 0);
    QCOMPARE(player.playlist().at(0).url, server.url("/audio/late.mp3"));
    QTRY_VERIFY(PlayerTest::isPlaying(player));
}

MIRELO_PLAYER_TEST_MAIN(TestPlayerQueue)
#include "tst_playerqueue.moc"
