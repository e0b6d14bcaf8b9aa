/*
 * Plays cached songs through a PlaylistManager and checks what happens at a song's end under each
 * play mode, that the playback rate carries over to the next song, and how the sleep timer fades
 * and then pauses. The tests wait on the player's own state with QTRY macros. The fade test gives
 * the sleep timer a hand-advanced counter as its clock through PlayerTestPeer, so fifteen minutes
 * pass at once.
 */
#include "logcapture.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "playertestpeer.h"
#include "testsupport.h"

#include <QAudioOutput>
#include <QSignalSpy>

// Play modes, speed and the sleep timer with songs playing from the cache
// into the null sink.
class TestPlaybackModes : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void endOfSongFollowsPlayMode_data();
    void endOfSongFollowsPlayMode();
    void speedStaysForTheNextSong();
    void sleepTimerFadesThenPauses();
    void sleepTimerStopsAtSongEnd();

private:
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestPlaybackModes::endOfSongFollowsPlayMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("next");
    // Columns are the mode, the index to start from, and the index expected after the song ends;
    // -1 means any index except the start, which is how shuffle is checked.
    QTest::addRow("list loop from the last song") << int(PlayOrder::ListLoop) << 2 << 0;
    QTest::addRow("repeat one") << int(PlayOrder::RepeatOne) << 1 << 1;
    QTest::addRow("shuffle") << int(PlayOrder::Shuffle) << 0 << -1;
    QTest::addRow("stop after the list: middle") << int(PlayOrder::StopAfterList) << 1 << 2;
    // Stopping after the list while on the last song is the one row where no next song comes, so
    // the test handles it in its own branch.
    QTest::addRow("stop after the list: last") << int(PlayOrder::StopAfterList) << 2 << 2;
}

void TestPlaybackModes::endOfSongFollowsPlayMode()
{
    QFETCH(int, mode);
    QFETCH(int, start);
    QFETCH(int, next);
    LogCapture log;
    PlaylistManager player;
    PlayerTest::fillQueue(player, 3, 1.5);
    player.setPlayMode(mode);
    player.playSongbyindex(start);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // The spy is created after playback has started, so the index change caused by playSongbyindex
    // itself is not counted.
    QSignalSpy indexChanged(&player, &PlaylistManager::currentIndexChanged);
    // At the end of the list the player logs that the list has finished, keeps index 2, pauses and
    // emits no index change.
    if (mode == PlayOrder::StopAfterList && start == 2) {
        QTRY_VERIFY_WITH_TIMEOUT(!log.matching("列表已播放完毕").isEmpty(), 8000);
        QCOMPARE(player.currentIndex(), 2);
        QVERIFY(player.isPaused());
        QVERIFY(!PlayerTest::isPlaying(player));
        QCOMPARE(indexChanged.count(), 0);
        return;
    }
    // The 8000 ms timeout leaves room for the current song to play to its end before the index
    // moves.
    QTRY_VERIFY_WITH_TIMEOUT(indexChanged.count() > 0, 8000);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    if (next >= 0)
        QCOMPARE(player.currentIndex(), next);
    else
        QVERIFY(player.currentIndex() != start);
}

void TestPlaybackModes::speedStaysForTheNextSong()
{
    PlaylistManager player;
    PlayerTest::fillQueue(player, 2);
    // A rate set before any song plays must still reach the media player once one starts.
    player.setSpeed(2.0);
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QCOMPARE(player.mediaPlayer()->playbackRate(), 2.0);
    player.playNext();
    QTRY_COMPARE(player.currentIndex(), 1);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // Moving to the next song keeps the rate rather than setting it back to 1.0, and a later
    // change applies at once.
    QCOMPARE(player.mediaPlayer()->playbackRate(), 2.0);
    player.setSpeed(0.5);
    QCOMPARE(player.mediaPlayer()->playbackRate(), 0.5);
}

void TestPlaybackModes::sleepTimerFadesThenPauses()
{
    PlayerTestPeer player;
    qint64 now = 0;
    // setSleepClock makes the timer read the time from the lambda, so only the assignments to now
    // move its clock.
    player.setSleepClock([&now] { return now; }, 5);
    PlayerTest::fillQueue(player, 1, 30);
    player.setVolume(100);
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QAudioOutput *output = player.mediaPlayer()->audioOutput();
    QCOMPARE(output->volume(), 1.0f);

    player.sleepTimer()->start(15);
    // 15 minutes is 900000 ms. Subtracting half of fadeMs lands in the middle of the fade, where
    // the volume, starting from 1.0, should be about 0.5.
    now += 15 * 60 * 1000 - SleepTimer::fadeMs / 2;
    QTRY_VERIFY(qAbs(output->volume() - 0.5f) < 0.02f);
    QVERIFY(PlayerTest::isPlaying(player));
    QVERIFY(!player.isPaused());

    now += SleepTimer::fadeMs / 2;
    QTRY_VERIFY(player.isPaused());
    QTRY_VERIFY(!PlayerTest::isPlaying(player));
    // Once paused, the output goes back to full volume, so the next play is not silent.
    QCOMPARE(output->volume(), 1.0f);
    QVERIFY(!player.sleepTimer()->isActive());
}

void TestPlaybackModes::sleepTimerStopsAtSongEnd()
{
    PlaylistManager player;
    PlayerTest::fillQueue(player, 2, 2);
    player.setVolume(100);
    QAudioOutput *output = player.mediaPlayer()->audioOutput();
    float quietest = 1.0f;
    // Keeps the lowest volume seen, since the fade is over before the checks below run.
    connect(output, &QAudioOutput::volumeChanged, this,
            [&] { quietest = qMin(quietest, output->volume()); });
    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    // This pauses at the end of the current song rather than after a fixed time; remainingSeconds
    // is positive because the song still has time left.
    player.sleepTimer()->stopAtSongEnd();
    QVERIFY(player.sleepTimer()->remainingSeconds() > 0);

    // The next song waits, loaded, for the play button.
    QTRY_COMPARE_WITH_TIMEOUT(player.currentIndex(), 1, 8000);
    QVERIFY(player.isPaused());
    QVERIFY(!player.sleepTimer()->isActive());
    // A fade did happen at the end of the song: at some point the volume fell below half.
    QVERIFY2(quietest < 0.5f, qPrintable(QString::number(quietest)));
    QCOMPARE(output->volume(), 1.0f);
    QTRY_COMPARE(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia);
    QVERIFY(!PlayerTest::isPlaying(player));
}

MIRELO_PLAYER_TEST_MAIN(TestPlaybackModes)
#include "tst_playbackmodes.moc"
