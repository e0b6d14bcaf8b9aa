// Room song and progress messages turned into player actions.
#include "core/durationtext.h"
#include "recordingplayer.h"
#include "together/togethersync.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a full room song message. The duration "200" is read as 200 s; DurationText::toMs gives
// 200000 ms, matching the row names below.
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

// Carries only hash, fraction and playing flag, so the player's own length and position decide any
// seek.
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
    void seekDecision_data();
    void seekDecision();
    void closeOffsetSeeksOnTheSecondLook();
    void serverTimeCarriesTheRoomPositionOn_data();
    void serverTimeCarriesTheRoomPositionOn();

private:
    // Declared before m_sync, so it is destroyed after the sync that points to it.
    RecordingPlayer m_player;
    std::unique_ptr<TogetherSync> m_sync;
};

void TestTogetherSync::init()
{
    // Reassigning clears the recorded calls and every faked local value. The new sync is bound to
    // the player before each test.
    m_player = RecordingPlayer();
    m_sync = std::make_unique<TogetherSync>();
    m_sync->setPlayer(&m_player);
}

void TestTogetherSync::newSongStartsAtRoomPosition()
{
    QSignalSpy updated(m_sync.get(), &TogetherSync::songInfoUpdated);
    m_sync->applySongInfo(songInfo("h1", 0.4, 1));
    QCOMPARE(updated.size(), 1);
    // For a new hash the room fraction is handed over before play. lastPlay lists url, name, hash,
    // singer, cover, album and duration in that order.
    QCOMPARE(m_player.calls, QStringList({ "pending 0.4", "play h1" }));
    QCOMPARE(m_player.lastPlay,
             QStringList(
                 { "http://cdn.example/h1.mp3", "Name", "h1", "Singer", "c.jpg", "Album", "200" }));
    QCOMPARE(m_sync->currentSongHash(), "h1");

    // At position 0 no start position is handed over.
    m_sync->applySongInfo(songInfo("h2", 0, 1));
    // mid(2) skips the two calls made for the first message.
    QCOMPARE(m_player.calls.mid(2), QStringList({ "play h2" }));
}

void TestTogetherSync::sameSongFollowsPauseAndDrift_data()
{
    QTest::addColumn<double>("local");
    QTest::addColumn<double>("room");
    QTest::addColumn<int>("playing");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QStringList>("calls");
    // Drift is the fraction difference times the length: 0.05 × 200 s = 10 s, 0.01 × 200 s = 2 s,
    // and 0.006 × 200 s = 1.2 s ahead. Each is enough to seek.
    QTest::addRow("10 s behind") << 0.45 << 0.5 << 1 << "200"
                                 << QStringList { "resume", "seek 0.5" };
    QTest::addRow("2 s behind") << 0.49 << 0.5 << 1 << "200"
                                << QStringList { "resume", "seek 0.5" };
    QTest::addRow("1.2 s ahead") << 0.506 << 0.5 << 1 << "200"
                                 << QStringList { "resume", "seek 0.5" };
    // A single look at less than a second apart is not trusted yet.
    QTest::addRow("0.5 s behind") << 0.4975 << 0.5 << 1 << "200" << QStringList { "resume" };
    QTest::addRow("paused") << 0.1 << 0.5 << 0 << "200" << QStringList { "pause" };
    // Any is_playing value other than 0, here 2, counts as playing.
    QTest::addRow("other flag") << 0.1 << 0.5 << 2 << "200" << QStringList { "resume", "seek 0.5" };
    // 1:02:03 parses to 3723 s and 3:45 to 225 s. At both lengths a 0.4 gap is far over a second.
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
    // The first message makes h1 current, so the second one takes the same-song path. The clear
    // leaves only the second message's calls to compare.
    m_sync->applySongInfo(songInfo("h1", 0, 1, duration));
    m_player.calls.clear();
    m_player.localPercent = local;
    // For example 0.45 × 200000 = 90000 ms with the default length.
    m_player.localPositionMs = qRound64(local * DurationText::toMs(duration));
    m_sync->applySongInfo(songInfo("h1", room, playing, duration));
    QCOMPARE(m_player.calls, calls);
}

void TestTogetherSync::restartOfTheSameSong()
{
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    m_player.localPercent = 0.95;
    // The same hash going from 0.95 locally to 0.02 in the room is taken as a restart. clearLast
    // lets the player's repeated-request guard accept the new play.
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
    // Drift at 200000 ms: 0.6 gives 120 s and seeks, 0.0001 gives 20 ms and only resumes, 0.01
    // gives 2000 ms and seeks.
    QTest::addRow("paused") << 0.2 << qint64(200000) << progressMessage("h1", 0.8, 0)
                            << QStringList { "pause" };
    QTest::addRow("drifted") << 0.2 << qint64(200000) << progressMessage("h1", 0.8, 1)
                             << QStringList { "resume", "seek 0.8" };
    QTest::addRow("close enough") << 0.7999 << qint64(200000) << progressMessage("h1", 0.8, 1)
                                  << QStringList { "resume" };
    QTest::addRow("2 s off") << 0.79 << qint64(200000) << progressMessage("h1", 0.8, 1)
                             << QStringList { "resume", "seek 0.8" };
    // At local 0 the position is 0 ms, and no seek follows despite a 160 s gap.
    QTest::addRow("local at 0") << 0.0 << qint64(200000) << progressMessage("h1", 0.8, 1)
                                << QStringList { "resume" };
    // With the length 0 the position is -1, and no seek is attempted.
    QTest::addRow("length unknown")
        << 0.2 << qint64(0) << progressMessage("h1", 0.8, 1) << QStringList { "resume" };
    // A message with no hash produces no call at all.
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
    // -1 stands for an unknown position when no length is known.
    m_player.localPositionMs = lengthMs > 0 ? qRound64(local * lengthMs) : -1;
    m_sync->applyProgressSync(message);
    QCOMPARE(m_player.calls, calls);
}

void TestTogetherSync::progressForAnotherSongAsksForIt()
{
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    QSignalSpy asked(m_sync.get(), &TogetherSync::currentSongRequested);
    // A progress message for another hash asks for the current song and touches nothing in the
    // player.
    m_sync->applyProgressSync(progressMessage("h2", 0.5, 1));
    QCOMPARE(asked.size(), 1);
    QVERIFY(m_player.calls.isEmpty());
}

void TestTogetherSync::emptyHashAfterConnectIsIgnored_data()
{
    QTest::addColumn<double>("local");
    QTest::addColumn<double>("room");
    QTest::addColumn<int>("playing");
    // Each row would otherwise give a seek, a pause or a restart, which shows the empty hash alone
    // suppresses them.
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
    // The update is still announced, but the player gets no call and the hash stays empty.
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
    // 1e300 is clamped to 1. -4 is clamped to 0, and, as at position 0 above, no pending call is
    // made.
    QTest::addRow("new song far beyond the end")
        << "new" << 1e300 << QStringList { "pending 1", "play h2" };
    QTest::addRow("new song before the start") << "new" << -4.0 << QStringList { "play h2" };
    // Same-song and progress targets are clamped too: 7 and 3.5 become 1, and -1e300 becomes 0.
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
    // The player sits at 100 s of 200 s, so both clamped ends are 100 s away and always seek.
    m_player.localPercent = 0.5;
    m_player.localDurationMs = 200000;
    m_player.localPositionMs = 100000;
    if (message == QLatin1String("new"))
        m_sync->applySongInfo(songInfo("h2", room, 1));
    else if (message == QLatin1String("same"))
        m_sync->applySongInfo(songInfo("h1", room, 1));
    else
        m_sync->applyProgressSync(progressMessage("h1", room, 1));
    QCOMPARE(m_player.calls, calls);
}

void TestTogetherSync::seekDecision_data()
{
    // Offsets are in ms, positive ahead and negative behind, as the row names read. The rows that
    // involve no earlier seek pass -1 as sinceSeek.
    QTest::addColumn<qint64>("off");
    QTest::addColumn<qint64>("previousOff");
    QTest::addColumn<qint64>("sinceSeek");
    QTest::addColumn<bool>("seek");
    QTest::addRow("in step") << qint64(0) << qint64(0) << qint64(-1) << false;
    // Up to 40 ms is never corrected. From 41 ms two looks on the same side are needed, and
    // opposite sides never seek.
    QTest::addRow("40 ms, twice") << qint64(40) << qint64(-40) << qint64(-1) << false;
    QTest::addRow("41 ms, once") << qint64(41) << qint64(0) << qint64(-1) << false;
    QTest::addRow("41 ms ahead, twice") << qint64(41) << qint64(45) << qint64(-1) << true;
    QTest::addRow("300 ms behind, twice") << qint64(-300) << qint64(-280) << qint64(-1) << true;
    QTest::addRow("sides differ") << qint64(300) << qint64(-300) << qint64(-1) << false;
    // One look suffices only beyond 1000 ms; exactly 1000 does not.
    QTest::addRow("a second, once") << qint64(1000) << qint64(0) << qint64(-1) << false;
    QTest::addRow("over a second, once") << qint64(1001) << qint64(0) << qint64(-1) << true;
    QTest::addRow("2 s behind, once") << qint64(-2000) << qint64(0) << qint64(-1) << true;
    // Within 1999 ms of a seek even 5 s is left alone. At 2000 ms a 60 ms offset seen twice seeks
    // again.
    QTest::addRow("settling after a seek")
        << qint64(-5000) << qint64(-5000) << qint64(1999) << false;
    QTest::addRow("settled") << qint64(-60) << qint64(-60) << qint64(2000) << true;
}

void TestTogetherSync::seekDecision()
{
    QFETCH(qint64, off);
    QFETCH(qint64, previousOff);
    QFETCH(qint64, sinceSeek);
    QFETCH(bool, seek);
    QCOMPARE(TogetherSync::shouldSeek(off, previousOff, sinceSeek), seek);
}

void TestTogetherSync::closeOffsetSeeksOnTheSecondLook()
{
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    m_player.localDurationMs = 200000;
    // 300 ms behind a room at 100 s; the player stands still, as if stalled.
    m_player.localPositionMs = 99700;
    m_sync->applySongInfo(songInfo("h1", 0.5, 1));
    QCOMPARE(m_player.calls, QStringList({ "resume" }));
    // The seek comes later with no further message, so the sync takes its second look by itself.
    // The player, standing still, is still 300 ms behind.
    QTRY_COMPARE(m_player.calls.size(), 2);
    QVERIFY(m_player.calls.at(1).startsWith("seek 0.50"));
    // Left alone while the seek settles, then looked at again.
    m_player.localPositionMs = -1;
    m_sync->applySongInfo(songInfo("h1", 0, 0));
    QCOMPARE(m_player.calls.last(), "pause");
}

void TestTogetherSync::serverTimeCarriesTheRoomPositionOn_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<qint64>("local");
    QTest::addColumn<bool>("seek");
    // The room was at 100 s when the server sent it, 1.5 s ago by the server's clock.
    QTest::addRow("player at the room's position now") << true << qint64(101500) << false;
    QTest::addRow("player where the message says") << true << qint64(100000) << true;
    // Without server_time the message is taken as current on arrival, and 100 s matches.
    QTest::addRow("older server: as of its arrival") << false << qint64(100000) << false;
}

void TestTogetherSync::serverTimeCarriesTheRoomPositionOn()
{
    QFETCH(bool, stamped);
    QFETCH(qint64, local);
    QFETCH(bool, seek);
    // The server's clock is an hour ahead of this machine's.
    const qint64 offset = 3600 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The server reading falls exactly between send (now-30) and receive (now-10), at now-20 plus
    // the offset, so the estimate is the full hour.
    m_sync->addClockSample(now - 30, now - 10, now - 20 + offset);
    QCOMPARE(m_sync->clockOffsetMs(), offset);
    m_sync->applySongInfo(songInfo("h1", 0, 1));
    m_player.calls.clear();
    m_player.localDurationMs = 200000;
    m_player.localPositionMs = local;
    QJsonObject info = songInfo("h1", 0.5, 1);
    info.insert("position_ms", 100000);
    if (stamped)
        info.insert("server_time", QDateTime::currentMSecsSinceEpoch() + offset - 1500);
    m_sync->applySongInfo(info);
    QCOMPARE(m_player.calls.size(), seek ? 2 : 1);
    if (seek) {
        // mid(5) drops "seek ", and the fraction × 200000 must land within 100 ms of 101500.
        const double target = m_player.calls.at(1).mid(5).toDouble() * 200000;
        QVERIFY2(qAbs(target - 101500) < 100, qPrintable(m_player.calls.at(1)));
    }
}

QTEST_MAIN(TestTogetherSync)
#include "tst_togethersync.moc"
