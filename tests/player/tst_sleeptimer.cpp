/*
 * Tests SleepTimer, which counts down from a number of minutes to an expired signal with a volume
 * fade before the end, or follows the playing song's remaining time when set to stop at the song's
 * end. makeTimer hands the timer a clock lambda that returns m_now, so tests move time by adding
 * to m_now and wait with QTRY macros for the timer's tick to notice. ticking() reads the timer's
 * internal QTimer to tell whether it is polling at all.
 */
#include "player/sleeptimer.h"

#include <QSignalSpy>
#include <QtTest>

// The sleep timer on a clock the test moves by hand; the timer looks at it
// every millisecond while armed.
class TestSleepTimer : public QObject
{
    Q_OBJECT

private slots:
    void countdown_data();
    void countdown();
    void fadesOutThenExpires();
    void cancelKeepsPlaying();
    void songEnd_data();
    void songEnd();

private:
    SleepTimer *makeTimer()
    {
        m_now = 1000000;
        // The lambda captures this, so the timer must not outlive the test object; m_timer owns
        // it, and each makeTimer replaces the previous timer.
        m_timer = std::make_unique<SleepTimer>([this] { return m_now; }, 1);
        return m_timer.get();
    }
    // Relies on the timer having a QTimer child to look up.
    bool ticking() const { return m_timer->findChild<QTimer *>()->isActive(); }

    qint64 m_now = 0;
    std::unique_ptr<SleepTimer> m_timer;
};

void TestSleepTimer::countdown_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("text");
    QTest::addRow("15 min, just set") << 15 << qint64(0) << 900 << "15:00";
    // With 400 ms gone the count still shows 900 s, so a part of a second counts as a whole one.
    QTest::addRow("15 min, part of a second gone") << 15 << qint64(400) << 900 << "15:00";
    QTest::addRow("30 min, 10 min gone") << 30 << qint64(600000) << 1200 << "20:00";
    // 90 minutes less 1 s is 5399 s, shown with an hour field as 1:29:59.
    QTest::addRow("90 min, 1 s gone") << 90 << qint64(1000) << 5399 << "1:29:59";
}

void TestSleepTimer::countdown()
{
    QFETCH(int, minutes);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, remaining);
    QFETCH(QString, text);
    SleepTimer *timer = makeTimer();
    QVERIFY(!ticking());
    timer->start(minutes);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->atSongEnd());
    QVERIFY(ticking());
    m_now += elapsedMs;
    QTRY_COMPARE(timer->remainingSeconds(), remaining);
    QCOMPARE(timer->remainingText(), text);
    QCOMPARE(timer->fade(), 1.0);
}

void TestSleepTimer::fadesOutThenExpires()
{
    SleepTimer *timer = makeTimer();
    QSignalSpy expired(timer, &SleepTimer::expired);
    timer->start(15);
    // At the midpoint of the fade the volume factor is about 0.5 and 5 s remain.
    m_now += 15 * 60 * 1000 - SleepTimer::fadeMs / 2;
    QTRY_VERIFY(qAbs(timer->fade() - 0.5) < 0.01);
    QCOMPARE(timer->remainingSeconds(), 5);
    QCOMPARE(expired.count(), 0);

    // The fade is back to full once the pause has been asked for.
    double fadeAtExpiry = -1;
    // The fade is read during the expired signal itself, before the timer resets it.
    connect(timer, &SleepTimer::expired, this, [&] { fadeAtExpiry = timer->fade(); });
    m_now += SleepTimer::fadeMs / 2;
    QTRY_COMPARE(expired.count(), 1);
    QVERIFY(fadeAtExpiry < 1.0);
    QCOMPARE(timer->fade(), 1.0);
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->remainingSeconds(), 0);
    QVERIFY(!ticking());
}

void TestSleepTimer::cancelKeepsPlaying()
{
    SleepTimer *timer = makeTimer();
    QSignalSpy expired(timer, &SleepTimer::expired);
    timer->start(30);
    // 2 s before the end the fade is already under 0.3, and cancel brings it straight back to
    // full.
    m_now += 30 * 60 * 1000 - 2000;
    QTRY_VERIFY(timer->fade() < 0.3);
    timer->cancel();
    QCOMPARE(timer->fade(), 1.0);
    QVERIFY(!timer->isActive());
    QVERIFY(!ticking());
    // Moving the clock past the old end and running the event loop must not fire expired.
    m_now += 10000;
    QCoreApplication::processEvents();
    QCOMPARE(expired.count(), 0);

    // Set again, it counts from the new start.
    timer->start(45);
    QCOMPARE(timer->remainingSeconds(), 45 * 60);
}

void TestSleepTimer::songEnd_data()
{
    QTest::addColumn<qint64>("msLeft");
    QTest::addColumn<double>("fade");
    QTest::addColumn<int>("remaining");
    QTest::addRow("a minute left") << qint64(60000) << 1.0 << 60;
    QTest::addRow("fade begins") << qint64(10000) << 1.0 << 10;
    QTest::addRow("halfway through the fade") << qint64(5000) << 0.5 << 5;
    QTest::addRow("at the end") << qint64(0) << 0.0 << 0;
}

void TestSleepTimer::songEnd()
{
    QFETCH(qint64, msLeft);
    QFETCH(double, fade);
    QFETCH(int, remaining);
    SleepTimer *timer = makeTimer();
    QSignalSpy expired(timer, &SleepTimer::expired);
    QVERIFY(!timer->songEnded());
    // Before stopAtSongEnd is set, the song's position does not change the fade.
    timer->followSong(msLeft);
    QCOMPARE(timer->fade(), 1.0);

    timer->stopAtSongEnd();
    QVERIFY(timer->atSongEnd());
    // The song's position drives it; nothing ticks.
    QVERIFY(!ticking());
    timer->followSong(msLeft);
    // With 5000 ms left the fade is 0.5, and with 0 ms left it is 0.
    QCOMPARE(timer->fade(), fade);
    QCOMPARE(timer->remainingSeconds(), remaining);

    // songEnded returns true once while armed, fires expired and disarms, so a second call returns
    // false.
    QVERIFY(timer->songEnded());
    QCOMPARE(expired.count(), 1);
    QCOMPARE(timer->fade(), 1.0);
    QVERIFY(!timer->isActive());
    QVERIFY(!timer->songEnded());
}

QTEST_GUILESS_MAIN(TestSleepTimer)
#include "tst_sleeptimer.moc"
