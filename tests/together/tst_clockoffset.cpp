// The server clock's offset from heartbeat round trips.
#include "together/clockoffset.h"

#include <QList>
#include <QTest>

using Trip = QList<qint64>; // sent, received (this machine), server time

class TestClockOffset : public QObject
{
    Q_OBJECT

private slots:
    void offsetFromShortestTrip_data();
    void offsetFromShortestTrip();
};

void TestClockOffset::offsetFromShortestTrip_data()
{
    QTest::addColumn<QList<Trip>>("trips");
    QTest::addColumn<bool>("known");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("roundTrip");

    QTest::addRow("none") << QList<Trip> {} << false << qint64(0) << qint64(-1);
    // The offset is the server time minus the trip's midpoint: (1000 + 1100) / 2 = 1050, 6050 −
    // 1050 = 5000, round trip 100.
    QTest::addRow("one trip, server ahead")
        << QList<Trip> { { 1000, 1100, 6050 } } << true << qint64(5000) << qint64(100);
    // Midpoint 100020, and 40020 − 100020 = −60000.
    QTest::addRow("server behind")
        << QList<Trip> { { 100000, 100040, 40020 } } << true << qint64(-60000) << qint64(40);
    // The 20 ms trip wins: midpoint 2010, 7010 − 2010 = 5000.
    QTest::addRow("shortest of several")
        << QList<Trip> { { 1000, 1300, 6200 }, { 2000, 2020, 7010 }, { 3000, 3200, 8150 } } << true
        << qint64(5000) << qint64(20);
    // The first trip is the shortest (10 ms, offset 9005 − 5 = 9000), but an eighth later trip
    // pushes it out, which leaves the 50 ms trips at offset 5000.
    QList<Trip> old { { 0, 10, 9005 } };
    for (int i = 1; i <= 8; ++i)
        old.append({ i * 1000, i * 1000 + 50, i * 1000 + 25 + 5000 });
    QTest::addRow("only the last eight") << old << true << qint64(5000) << qint64(50);
    QList<Trip> kept = old.mid(0, 8);
    QTest::addRow("eight kept") << kept << true << qint64(9000) << qint64(10);
    // On a tie the later trip is used: 7020 − 2010 = 5010.
    QTest::addRow("equal trips: the later")
        << QList<Trip> { { 1000, 1020, 6010 }, { 2000, 2020, 7020 } } << true << qint64(5010)
        << qint64(20);
    // An answer timed before its send is discarded, so nothing is known.
    QTest::addRow("clock set back between send and answer")
        << QList<Trip> { { 2000, 1990, 7000 } } << false << qint64(0) << qint64(-1);
    QTest::addRow("answer without server time")
        << QList<Trip> { { 1000, 1100, 0 } } << false << qint64(0) << qint64(-1);
}

void TestClockOffset::offsetFromShortestTrip()
{
    QFETCH(QList<Trip>, trips);
    QFETCH(bool, known);
    QFETCH(qint64, offset);
    QFETCH(qint64, roundTrip);
    ClockOffset clock;
    for (const Trip &trip : trips)
        clock.addSample(trip.at(0), trip.at(1), trip.at(2));
    QCOMPARE(clock.isKnown(), known);
    QCOMPARE(clock.offsetMs(), offset);
    QCOMPARE(clock.roundTripMs(), roundTrip);
    clock.clear();
    QVERIFY(!clock.isKnown());
}

QTEST_APPLESS_MAIN(TestClockOffset)
#include "tst_clockoffset.moc"
