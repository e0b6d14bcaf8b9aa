/*
 * Runs the player with no audio output device and checks that it selects and loads a song, reports
 * the missing output in the log, and stays paused instead of playing. Two paths are covered: a
 * song already in the cache, and one fetched from a local HTTP server through the song-url
 * service. main points the sound-server client at paths that do not exist before the application
 * is built, so initTestCase can require an empty output list. init gives each test a fresh cache
 * directory.
 */
#include "logcapture.h"
#include "mp3fixture.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QAudioDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaDevices>

// A system without any audio output: the player logs it and keeps the song
// selected and paused instead of crashing.
class TestNoAudioDevice : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }
    // Guards the premise of the whole run: if the machine still lists an output, every later check
    // would test something else, so the run fails here.
    void initTestCase() { QVERIFY(QMediaDevices::audioOutputs().isEmpty()); }

    void cachedSongStaysPaused();
    void downloadedSongStaysPaused();

private:
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestNoAudioDevice::cachedSongStaysPaused()
{
    const SongInfo song = PlayerTest::song("歌", "h");
    PlayerTest::writeCacheFile(song, Mp3Fixture::tone(4));
    LogCapture log;
    PlaylistManager player;
    player.addandplay(song.title, song.songhash, song.singername, "", "", "");
    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(player.isPaused());
    // Exactly one matching line is required at this point; the control calls below are not checked
    // for further reports.
    QCOMPARE(log.matching("没有可用的音频输出设备").size(), 1);

    // Each control that could start playback is tried in turn, and each must leave the player
    // paused.
    player.playstop();
    QVERIFY(player.isPaused());
    player.setposistion(0.5f);
    QVERIFY(player.isPaused());
    player.pauseOrResume(false);
    QVERIFY(player.isPaused());
    // A start that must not come announces nothing: only time shows it.
    QTest::qWait(300);
    // The media player is still in StoppedState, so none of the calls above got it to play or
    // pause.
    QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::StoppedState);
    QCOMPARE(player.currentSonghash(), QStringLiteral("h"));
}

void TestNoAudioDevice::downloadedSongStaysPaused()
{
    StreamingHttpServer server;
    PlayerTest::useService(server);
    // The service answers the song-url request for hash d with a compact JSON object whose url
    // array points at the audio route on the same server.
    StreamingHttpServer::Route answer;
    answer.contentType = "application/json";
    answer.body = QJsonDocument(QJsonObject { { "url", QJsonArray { server.url("/a.mp3") } } })
                      .toJson(QJsonDocument::Compact);
    server.setRoute("/api/song/url?hash=d", answer);
    StreamingHttpServer::Route audio;
    audio.body = Mp3Fixture::tone(20, 320);
    server.setRoute("/a.mp3", audio);

    LogCapture log;
    PlaylistManager player;
    player.addandplay("下载", "d", "歌手", "", "", "");
    // The whole body must be downloaded, and the log must show both the device report and the
    // start of play-while-downloading, so the missing device is found on the streaming path too.
    QTRY_COMPARE(player.downloadProgress(), 1.0);
    QTRY_VERIFY(!log.matching("没有可用的音频输出设备").isEmpty());
    QCOMPARE(player.currentIndex(), 0);
    QVERIFY(player.isPaused());
    QVERIFY(!log.matching("开始播放边下边播:").isEmpty());
}

int main(int argc, char **argv)
{
    // No sound server to talk to, and none started on demand.
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    // Both are set before prepareProcess and QGuiApplication, so nothing created there can reach a
    // working sound server.
    qputenv("PULSE_RUNTIME_PATH", "/nonexistent/pulse");
    PlayerTest::prepareProcess();
    QGuiApplication app(argc, argv);
    TestNoAudioDevice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_noaudiodevice.moc"
