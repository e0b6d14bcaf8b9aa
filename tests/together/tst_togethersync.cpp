// Room song and progress messages turned into player actions.
#include "recordingplayer.h"
#include "together/togethersync.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject songInfo(const QString &hash, double percent, int playing,
                     const QString &duration = QStringLiteral("200"))
{
    return {
        { "songhash", hash },     { "song_url", QString("http://cdn.example/" + hash + ".mp3") },
        { "songname", "Name" },   { "singername", "Singer" },
        { "cover_url", "c.jpg" }, { "album_name", "Album" },
        { "duration", duration }, { "played_percent", percent },
        { "is_playing", playing }
    };
}

QJsonObject progressMessage(const QString &hash, double percent, int playing)
{
    return { { "songhash", hash }, { "played_percent", percent }, { "is_playing", playing } };
}

} // namespace

class TestTogetherSync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newSongStartsAtRoomPosition();
    void sameSongFollowsPauseAndDrift_data();
    void sameSongFollowsPauseAndDrift();
    void restartOfTheSameSong();
    void progressSync_data();
    void progressSync();
    void progressForAnotherSongAsksForIt();
    void emptyHashAfterConnectIsIgnored_data();
    void emptyHashAfterConnectIsIgnored();
    void roomFractionsAreClamped_data();
    void roomFractionsAreClamped();

private:
    RecordingPlayer m_player;
    std::unique_ptr<TogetherSync> m_sync;
};

void TestTogetherSync::init()
{
    m_player = RecordingPlayer();
    m_sync = std::make_unique<TogetherSync>();
    m_sync->setPlayer(&m_player);
}

void TestTogetherSync::newSongStartsAtRoomPosition()
{
    QSignalSpy updated(m_sync.get(), &TogetherSync::songInfoUpdated);
    m_sync->applySongInfo(songInfo("h1", 0.4, 1));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_player.calls, QStringList({ "pending 0.4", "play h1" }));
    QCOMPARE(m_player.lastPlay,
             QStringList(
                 { "http://cdn.example/h1.mp3", "Name", "h1", "Singer", "c.jpg", "Album", "200" }));
    QCOMPARE(m_sync->currentSongHash(), "h1");

    // At position 0 no start position is handed over.
    m_sync->applySongInfo(songInfo("h2", 0, 1));
    QCOMPARE(m_player.calls.mid(2), QStringList({ "play h2" }));
}

void TestTogetherSync::sameSongFollowsPauseAndDrift_data()
{
    QTest::addColumn<double>("local");
    QTest::addColumn<double>("room");
    QTest::addColumn<int>("playing");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QStringList>("calls");
    QTest::addRow("10 s behind") << 0.45 << 0.5 << 1 << "200"
                                 << QStringList { "resume", "seek 0.5" };
    QTest::addRow("2 s behind") << 0.49 << 0.5 << 1 << "200" << QStringList { "resume" };
    QTest::addRow("paused") << 0.1 << 0.5 << 0 << "200" << QStringList { "pause" };
    QTest::addRow("other flag") << 0.1 << 0.5 << 2 << "200" << QStringList { "resume", "seek 0.5" };
    QTest::addRow("h:mm:ss length")
        << 0.1 << 0.5 << 1 << "1:02:03" << QStringList { "resume", "seek 0.5" };
    QTest::addRow("m:ss length") << 0.1 << 0.5 << 1 << "3:45"
                                 << QStringList { "resume", "seek 0.5" };
}

void TestTogetherSync::sameSongFollowsPauseAndDrift()
{
    QFETCH(double, local);
    QFETCH(double, room);
    QFETCH(int, playing);
    QFETCH(QString, duration);
    QFETCH(QStringList, calls);
    m_sync->applySongInfo(songInfo("h1", 0, 1, duration));
    m_player.calls.clear();
    m_player.localPercent = local;
    m_sync->applySongInfo(songInfo("h1", room, playing, duration));
    QCOMPARE(m_player.calls, calls);
}

void TestTogetherSync::restartOfTheSameSong()
{
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    m_player.localPercent = 0.95;
    m_sync->applySongInfo(songInfo("h1", 0.02, 1));
    QCOMPARE(m_player.calls, QStringList({ "clearLast", "play h1" }));
    // Paused in the room: no restart, only a pause.
    m_player.calls.clear();
    m_sync->applySongInfo(songInfo("h1", 0.02, 0));
    QCOMPARE(m_player.calls, QStringList({ "pause" }));
}

void TestTogetherSync::progressSync_data()
{
    QTest::addColumn<double>("local");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QStringList>("calls");
    QTest::addRow("paused") << 0.2 << qint64(200000) << progressMessage("h1", 0.8, 0)
                            << QStringList { "pause" };
    QTest::addRow("drifted") << 0.2 << qint64(200000) << progressMessage("h1", 0.8, 1)
                             << QStringList { "resume", "seek 0.8" };
    QTest::addRow("close enough") << 0.79 << qint64(200000) << progressMessage("h1", 0.8, 1)
                                  << QStringList { "resume" };
    QTest::addRow("local at 0") << 0.0 << qint64(200000) << progressMessage("h1", 0.8, 1)
                                << QStringList { "resume" };
    QTest::addRow("length unknown")
        << 0.2 << qint64(0) << progressMessage("h1", 0.8, 1) << QStringList { "resume" };
    QTest::addRow("no hash") << 0.2 << qint64(200000) << progressMessage("", 0.8, 1)
                             << QStringList {};
}

void TestTogetherSync::progressSync()
{
    QFETCH(double, local);
    QFETCH(qint64, lengthMs);
    QFETCH(QJsonObject, message);
    QFETCH(QStringList, calls);
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    m_player.localPercent = local;
    m_player.localDurationMs = lengthMs;
    m_sync->applyProgressSync(message);
    QCOMPARE(m_player.calls, calls);
}

void TestTogetherSync::progressForAnotherSongAsksForIt()
{
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    QSignalSpy asked(m_sync.get(), &TogetherSync::currentSongRequested);
    m_sync->applyProgressSync(progressMessage("h2", 0.5, 1));
    QCOMPARE(asked.size(), 1);
    QVERIFY(m_player.calls.isEmpty());
}

void TestTogetherSync::emptyHashAfterConnectIsIgnored_data()
{
    QTest::addColumn<double>("local");
    QTest::addColumn<double>("room");
    QTest::addColumn<int>("playing");
    QTest::addRow("playing, drifted") << 0.1 << 0.5 << 1;
    QTest::addRow("paused") << 0.1 << 0.5 << 0;
    QTest::addRow("looks like a restart") << 0.95 << 0.02 << 1;
}

void TestTogetherSync::emptyHashAfterConnectIsIgnored()
{
    QFETCH(double, local);
    QFETCH(double, room);
    QFETCH(int, playing);
    // Right after connecting nothing is followed yet.
    m_sync->clearCurrentSongHash();
    m_player.localPercent = local;
    QSignalSpy updated(m_sync.get(), &TogetherSync::songInfoUpdated);
    m_sync->applySongInfo(songInfo(QString(), room, playing));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_player.calls, QStringList());
    QCOMPARE(m_sync->currentSongHash(), QString());
}

void TestTogetherSync::roomFractionsAreClamped_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("room");
    QTest::addColumn<QStringList>("calls");
    QTest::addRow("new song far beyond the end")
        << "new" << 1e300 << QStringList { "pending 1", "play h2" };
    QTest::addRow("new song before the start") << "new" << -4.0 << QStringList { "play h2" };
    QTest::addRow("same song beyond the end")
        << "same" << 7.0 << QStringList { "resume", "seek 1" };
    QTest::addRow("progress before the start")
        << "progress" << -1e300 << QStringList { "resume", "seek 0" };
    QTest::addRow("progress beyond the end")
        << "progress" << 3.5 << QStringList { "resume", "seek 1" };
}

void TestTogetherSync::roomFractionsAreClamped()
{
    QFETCH(QString, message);
    QFETCH(double, room);
    QFETCH(QStringList, calls);
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    m_player.localPercent = 0.5;
    m_player.localDurationMs = 200000;
    if (message == QLatin1String("new"))
        m_sync->applySongInfo(songInfo("h2", room, 1));
    else if (message == QLatin1String("same"))
        m_sync->applySongInfo(songInfo("h1", room, 1));
    else
        m_sync->applyProgressSync(progressMessage("h1", room, 1));
    QCOMPARE(m_player.calls, calls);
}

QTEST_MAIN(TestTogetherSync)
#include "tst_togethersync.moc"
