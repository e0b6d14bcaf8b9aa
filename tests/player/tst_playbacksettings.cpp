/*
 * Checks PlaybackSettings, which holds volume, mute, speed and play mode, on its own and through
 * PlaylistManager. Missing or bad settings files fall back to defaults. Volume is clamped to
 * 0..100, and speeds are limited to the offered ones. Values written by one instance are read by
 * the next. Through the manager, the tests check the curve from slider to output volume, that
 * Together mode forces speed 1.0 while keeping the listener's own choice, and that settings made
 * before the media player exists reach it once the first song loads.
 */
#include "player/playbacksettings.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "testsupport.h"

#include <QAudioOutput>
#include <QFile>
#include <QSignalSpy>

// Volume, mute, speed and play mode: their limits, what reaches the audio
// output and the media player, and their survival across runs.
class TestPlaybackSettings : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void defaults_data();
    void defaults();
    void survivesRestart_data();
    void survivesRestart();
    void limits_data();
    void limits();
    void volumeReachesTheOutput_data();
    void volumeReachesTheOutput();
    void storedSpeedIsAnOfferedOne_data();
    void storedSpeedIsAnOfferedOne();
    void speedIsTheRoomsInTogetherMode();
    void controllerSurvivesRestart();
    void mediaPlayerMadeWithTheFirstSong();

private:
    // Writes the raw bytes to the settings file so the next PlaybackSettings reads them; the file
    // is closed when it goes out of scope.
    static void writeFile(const QByteArray &bytes)
    {
        QFile file(PlaybackSettings::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestPlaybackSettings::defaults_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each row is a file whose values the loader must reject, ending at the defaults: no file,
    // text that is not JSON, wrong types for every key, and numbers outside the offered speeds and
    // modes.
    QTest::addRow("no file") << QByteArray();
    QTest::addRow("not JSON") << QByteArray("volume=3");
    QTest::addRow("wrong types") << QByteArray(
        R"({"volume":"loud","muted":"yes","speed":"fast","playMode":"x"})");
    QTest::addRow("values outside the choices") << QByteArray(R"({"speed":3.0,"playMode":9})");
}

void TestPlaybackSettings::defaults()
{
    QFETCH(QByteArray, file);
    // An empty row means no file is written at all.
    if (!file.isEmpty())
        writeFile(file);
    PlaybackSettings settings;
    QCOMPARE(settings.volume(), PlaybackSettings::defaultVolume);
    QCOMPARE(settings.muted(), false);
    QCOMPARE(settings.speed(), 1.0);
    QCOMPARE(settings.playMode(), PlayOrder::ListLoop);
}

void TestPlaybackSettings::survivesRestart_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("mode");
    QTest::addRow("quiet, slow, repeat one") << 5 << false << 0.5 << int(PlayOrder::RepeatOne);
    QTest::addRow("muted, fast, shuffle") << 60 << true << 2.0 << int(PlayOrder::Shuffle);
    QTest::addRow("silent, 1.25x, stop after list")
        << 0 << false << 1.25 << int(PlayOrder::StopAfterList);
}

void TestPlaybackSettings::survivesRestart()
{
    QFETCH(int, volume);
    QFETCH(bool, muted);
    QFETCH(double, speed);
    QFETCH(int, mode);
    {
        PlaybackSettings settings;
        settings.setVolume(volume);
        settings.setMuted(muted);
        // setSpeed returns whether the speed was accepted; all three rows use offered speeds.
        QVERIFY(settings.setSpeed(speed));
        settings.setPlayMode(static_cast<PlayOrder::Mode>(mode));
    }
    PlaybackSettings again;
    QCOMPARE(again.volume(), volume);
    QCOMPARE(again.muted(), muted);
    QCOMPARE(again.speed(), speed);
    QCOMPARE(int(again.playMode()), mode);
}

void TestPlaybackSettings::limits_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("kept");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("keptSpeed");
    // Volume is clamped to 0..100 (130 becomes 100, -5 becomes 0). A speed that is not offered,
    // such as 0.8 or 3.0, leaves the default 1.0 in place.
    QTest::addRow("above the top") << 130 << 100 << 0.75 << 0.75;
    QTest::addRow("below zero") << -5 << 0 << 1.5 << 1.5;
    QTest::addRow("speed not offered") << 40 << 40 << 0.8 << 1.0;
    QTest::addRow("speed too fast") << 40 << 40 << 3.0 << 1.0;
}

void TestPlaybackSettings::limits()
{
    QFETCH(int, volume);
    QFETCH(int, kept);
    QFETCH(double, speed);
    QFETCH(double, keptSpeed);
    PlaybackSettings settings;
    settings.setVolume(volume);
    QCOMPARE(settings.volume(), kept);
    settings.setSpeed(speed);
    QCOMPARE(settings.speed(), keptSpeed);
}

void TestPlaybackSettings::volumeReachesTheOutput_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("muted");
    // atLeast and atMost bound the linear output volume expected for each slider value.
    QTest::addColumn<float>("atLeast");
    QTest::addColumn<float>("atMost");
    QTest::addRow("full") << 100 << false << 1.0f << 1.0f;
    QTest::addRow("silent") << 0 << false << 0.0f << 0.0f;
    // The slider's middle is well below half the linear output.
    QTest::addRow("half way") << 50 << false << 0.05f << 0.3f;
    QTest::addRow("quiet") << 10 << false << 0.001f << 0.03f;
    QTest::addRow("muted") << 80 << true << 0.0f << 0.0f;
}

void TestPlaybackSettings::volumeReachesTheOutput()
{
    QFETCH(int, volume);
    QFETCH(bool, muted);
    QFETCH(float, atLeast);
    QFETCH(float, atMost);
    PlaylistManager player;
    QSignalSpy volumeChanged(&player, &PlaylistManager::volumeChanged);
    QSignalSpy mutedChanged(&player, &PlaylistManager::mutedChanged);
    player.setVolume(volume);
    player.setMuted(muted);
    QCOMPARE(player.volume(), volume);
    QCOMPARE(player.muted(), muted);
    // Setting the volume already in effect emits no change signal, so a row at the default volume
    // expects none.
    QCOMPARE(volumeChanged.count(), volume == PlaybackSettings::defaultVolume ? 0 : 1);
    QCOMPARE(mutedChanged.count(), muted ? 1 : 0);
    const float output = player.mediaPlayer()->audioOutput()->volume();
    QVERIFY2(output >= atLeast - 0.0001f && output <= atMost + 0.0001f,
             qPrintable(QString::number(output)));

    // Unmuting gives back the volume set before.
    player.setMuted(false);
    // Volume 0 has nothing to give back, so only positive volumes are checked after unmuting.
    if (volume > 0)
        QVERIFY(player.mediaPlayer()->audioOutput()->volume() > 0.0f);
}

void TestPlaybackSettings::storedSpeedIsAnOfferedOne_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("speed");
    QTest::addRow("offered") << QByteArray(R"({"speed":1.5})") << 1.5;
    // Found by fuzzing: a speed a hair off an offered one was kept as it stood.
    QTest::addRow("a hair above") << QByteArray(R"({"volume": 6,"speed":1.251})") << 1.25;
    // A stored speed is moved onto the offered speed it lies closest to: 0.7499 becomes 0.75 and
    // 1.251 becomes 1.25.
    QTest::addRow("a hair below") << QByteArray(R"({"speed":0.7499})") << 0.75;
}

void TestPlaybackSettings::storedSpeedIsAnOfferedOne()
{
    QFETCH(QByteArray, file);
    QFETCH(double, speed);
    writeFile(file);
    const PlaybackSettings settings;
    // contains compares exactly, so the loaded value must be one of the entries in speeds(), with
    // no rounding error left.
    QVERIFY(PlaybackSettings::speeds().contains(settings.speed()));
    QCOMPARE(settings.speed(), speed);
}

void TestPlaybackSettings::speedIsTheRoomsInTogetherMode()
{
    PlaylistManager player;
    QSignalSpy speedChanged(&player, &PlaylistManager::speedChanged);
    player.setSpeed(1.5);
    QCOMPARE(player.speed(), 1.5);
    QCOMPARE(player.mediaPlayer()->playbackRate(), 1.5);

    player.setPlaylistType(PlaylistManager::Together);
    // Entering Together sets the speed to 1.0 for the room, and setSpeed has no effect there.
    QCOMPARE(player.speed(), 1.0);
    QCOMPARE(player.mediaPlayer()->playbackRate(), 1.0);
    player.setSpeed(2.0);
    QCOMPARE(player.speed(), 1.0);
    QCOMPARE(player.mediaPlayer()->playbackRate(), 1.0);

    // The listener's choice returns with the user's queue.
    player.setPlaylistType(PlaylistManager::Normal);
    QCOMPARE(player.speed(), 1.5);
    QCOMPARE(player.mediaPlayer()->playbackRate(), 1.5);
    // Three changes: 1.5, then 1.0 on entering Together, then 1.5 on leaving it. The ignored
    // setSpeed(2.0) emits nothing.
    QCOMPARE(speedChanged.count(), 3);
}

void TestPlaybackSettings::controllerSurvivesRestart()
{
    {
        PlaylistManager player;
        player.setVolume(35);
        player.setMuted(true);
        player.setSpeed(0.75);
        // Two steps from the default ListLoop reach Shuffle, and two more from Shuffle wrap back
        // to ListLoop, so the cycle has four steps.
        player.cyclePlayMode();
        player.cyclePlayMode();
        QCOMPARE(player.playMode(), int(PlayOrder::Shuffle));
    }
    PlaylistManager player;
    QCOMPARE(player.volume(), 35);
    QVERIFY(player.muted());
    // When muted, the output volume is 0 while the stored volume is still 35.
    QCOMPARE(player.mediaPlayer()->audioOutput()->volume(), 0.0f);
    QCOMPARE(player.speed(), 0.75);
    QCOMPARE(player.mediaPlayer()->playbackRate(), 0.75);
    QCOMPARE(player.playMode(), int(PlayOrder::Shuffle));
    player.cyclePlayMode();
    player.cyclePlayMode();
    QCOMPARE(player.playMode(), int(PlayOrder::ListLoop));
}

// Loading the media back end waits for a song; what was chosen before then
// reaches the player made for it.
void TestPlaybackSettings::mediaPlayerMadeWithTheFirstSong()
{
    PlaylistManager player;
    player.setVolume(30);
    player.setSpeed(1.5);
    PlayerTest::fillQueue(player, 1);
    // A queued song alone does not create the media player, and the position reads 0 without one.
    QVERIFY(!player.playerEngine()->hasPlayer());
    QCOMPARE(player.playerEngine()->position(), 0);

    player.playSongbyindex(0);
    QTRY_VERIFY(PlayerTest::isPlaying(player));
    QVERIFY(player.playerEngine()->hasPlayer());
    QCOMPARE(player.mediaPlayer()->playbackRate(), 1.5);
    const float output = player.mediaPlayer()->audioOutput()->volume();
    // Volume 30 reaches the output as a value strictly between silence and full.
    QVERIFY2(output > 0.0f && output < 1.0f, qPrintable(QString::number(output)));
}

MIRELO_PLAYER_TEST_MAIN(TestPlaybackSettings)
#include "tst_playbacksettings.moc"
