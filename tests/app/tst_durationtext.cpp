/*
 * Checks DurationText in both directions. fromSeconds formats a count as mm:ss, or as h:mm:ss from
 * one hour on. toMs parses such text, or a plain seconds count, back to milliseconds, and returns
 * 0 for anything it cannot read.
 */
#include "core/durationtext.h"

#include <QTest>

class TestDurationText : public QObject
{
    Q_OBJECT

private slots:
    void fromSeconds_data();
    void fromSeconds();
    void toMs_data();
    void toMs();
};

void TestDurationText::fromSeconds_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addRow("zero") << qint64(0) << "00:00";
    // Negative counts clamp to zero.
    QTest::addRow("negative") << qint64(-5) << "00:00";
    QTest::addRow("61 s") << qint64(61) << "01:01";
    QTest::addRow("59:59") << qint64(3599) << "59:59";
    // Hours carry no leading zero while minutes and seconds are padded: 3600 s gives 1:00:00.
    QTest::addRow("an hour") << qint64(3600) << "1:00:00";
    QTest::addRow("1 h 2 min 5 s") << qint64(3725) << "1:02:05";
    QTest::addRow("ten hours") << qint64(36000) << "10:00:00";
}

void TestDurationText::fromSeconds()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(DurationText::fromSeconds(seconds), text);
    // Only positive rows round-trip: -5 formats as 00:00, which parses back to 0, not -5000.
    if (seconds > 0)
        QCOMPARE(DurationText::toMs(text), seconds * 1000);
}

void TestDurationText::toMs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms");
    QTest::addRow("m:ss") << "3:31" << qint64(211000);
    QTest::addRow("mm:ss") << "03:31" << qint64(211000);
    // 1 h 2 min 5 s is 3600 + 120 + 5 = 3725 s, so 3725000 ms.
    QTest::addRow("h:mm:ss") << "1:02:05" << qint64(3725000);
    QTest::addRow("seconds") << "211" << qint64(211000);
    // A fractional count is allowed: 1.5 s gives 1500 ms.
    QTest::addRow("fractional seconds") << "1.5" << qint64(1500);
    QTest::addRow("empty") << "" << qint64(0);
    QTest::addRow("words") << "long" << qint64(0);
    // Minutes are not capped at 59: 62 × 60 + 3 = 3723 s.
    QTest::addRow("minutes over an hour") << "62:03" << qint64(3723000);
    // More than three colon-separated parts is rejected rather than read in part.
    QTest::addRow("four parts") << "1:2:3:4" << qint64(0);
    QTest::addRow("a part that is no count") << "3:xx" << qint64(0);
    QTest::addRow("an empty part") << "3:" << qint64(0);
    QTest::addRow("a negative part") << "1:-05" << qint64(0);
    // Negative, infinite and overly large values all give 0 instead of being clamped.
    QTest::addRow("negative") << "-30" << qint64(0);
    QTest::addRow("infinite") << "inf" << qint64(0);
    QTest::addRow("beyond reason") << "1e300" << qint64(0);
}

void TestDurationText::toMs()
{
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    QCOMPARE(DurationText::toMs(text), ms);
}

QTEST_GUILESS_MAIN(TestDurationText)
#include "tst_durationtext.moc"
