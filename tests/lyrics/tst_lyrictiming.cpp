/*
 * Checks how LyricParser maps a playback position in milliseconds to a line, to the word within
 * that line and to the progress through that word. It also checks how LyricTracker turns those
 * answers into updates that report only visible changes. Most cases use the three-line KRC sample
 * below, where word offsets count from the line's start. Others cover lyrics without lines,
 * several lines sharing a start time, a seeded comparison of findLineIndex with a linear scan, and
 * the tracker's welcome and no-lyric states.
 */
#include "lyrics/lyricparser.h"
#include "lyrics/lyrictracker.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Line 0: a pause between "lo" and "!" (900..1200 ms into the line).
// Line 1: a zero-length word before a real one.
// Line 2: its first word starts 100 ms after the line.
const char *const timingKrc = "[1000,3000]<0,500,0>Hel<500,400,0>lo<1200,300,0>!\n"
                              "[5000,3000]<0,0,0>零<0,2000,0>一\n"
                              "[8000,1000]<100,500,0>迟\n";

QStringList charTexts(const QVariantList &chars)
{
    QStringList texts;
    for (const QVariant &v : chars)
        texts << v.value<LyricChar>().text;
    return texts;
}

} // namespace

class TestLyricTiming : public QObject
{
    Q_OBJECT

private slots:
    void followsPosition_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("charIndex");
        QTest::addColumn<float>("progress");

        QTest::addRow("before the first line") << qint64(0) << 0 << "Hello!" << 0 << 0.0f;
        QTest::addRow("at a word's start") << qint64(1000) << 0 << "Hello!" << 0 << 0.0f;
        // "Hel" runs from 1000 to 1500 ms, so 1250 is 250 of 500 ms, progress 0.5.
        QTest::addRow("inside a word") << qint64(1250) << 0 << "Hello!" << 0 << 0.5f;
        QTest::addRow("at a word's end") << qint64(1500) << 0 << "Hello!" << 1 << 0.0f;
        // "lo" ended at 1900 and "!" starts at 2200, so during the pause word 1 stays at full
        // progress.
        QTest::addRow("pause between words") << qint64(2000) << 0 << "Hello!" << 1 << 1.0f;
        QTest::addRow("line sung, next not begun") << qint64(2600) << 0 << "Hello!" << 2 << 1.0f;
        QTest::addRow("past line duration") << qint64(4999) << 0 << "Hello!" << 2 << 1.0f;
        // The zero-length "零" is passed over, so word 1, "一", is current at its very start.
        QTest::addRow("zero-length word skipped") << qint64(5000) << 1 << "零一" << 1 << 0.0f;
        // 400 ms of the 2000 ms "一" gives 0.2.
        QTest::addRow("after zero-length word") << qint64(5400) << 1 << "零一" << 1 << 0.2f;
        QTest::addRow("before a late first word") << qint64(8050) << 2 << "迟" << 0 << 0.0f;
        QTest::addRow("after the last line") << qint64(600000) << 2 << "迟" << 0 << 1.0f;
    }

    void followsPosition()
    {
        QFETCH(qint64, position);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(int, charIndex);
        QFETCH(float, progress);

        LyricParser parser;
        QVERIFY(parser.parseKrc(QString::fromUtf8(timingKrc)));
        QCOMPARE(parser.findLineIndex(position), line);
        QCOMPARE(parser.currentLineText(position), text);
        // currentLineIndex() returns the index stored by the currentLineText() call above, so
        // these two calls must stay in this order.
        QCOMPARE(parser.currentLineIndex(), line);
        QCOMPARE(parser.currentCharIndex(position), charIndex);
        QCOMPARE(parser.currentCharProgress(position), progress);
        QCOMPARE(charTexts(parser.currentLineChars(position)).join(QString()), text);
    }

    void noLines()
    {
        LyricParser parser;
        parser.parseKrc(QString::fromUtf8(timingKrc));
        parser.currentLineText(5000);
        // A KRC with only a tag parses to no lines, replacing the lines parsed above.
        parser.parseKrc(QStringLiteral("[ti:空]"));

        QCOMPARE(parser.findLineIndex(5000), -1);
        QCOMPARE(parser.currentLineText(5000), QStringLiteral("暂无歌词"));
        QCOMPARE(parser.currentLineIndex(), 1); // left as it was
        QCOMPARE(parser.currentCharIndex(5000), -1);
        QCOMPARE(parser.currentCharProgress(5000), 0.0f);
        QVERIFY(parser.currentLineChars(5000).isEmpty());
    }

    void equalStartTimesTakeTheLaterLine()
    {
        LyricParser parser;
        parser.parseKrc(QStringLiteral("[0,1]<0,1,0>a\n[3000,1]<0,1,0>b\n[3000,1]<0,1,0>c\n"
                                       "[3000,1]<0,1,0>d\n[9000,1]<0,1,0>e"));
        const QList<LyricLine> lines = parser.lines();
        QCOMPARE(parser.findLineIndex(3000), 3);
        QCOMPARE(parser.findLineIndex(8999), 3);
        QCOMPARE(parser.currentLineText(4000), lines[3].text);
        QCOMPARE(parser.findLineIndex(2999), 0);
    }

    // The binary search against the plain definition, on many lines with repeats.
    void findsLineLikeALinearScan()
    {
        // The fixed seed makes the 300 start times the same on every run: multiples of 10 from 0
        // to 9990, with repeats and in no order.
        QString krc;
        QRandomGenerator random(7);
        for (int i = 0; i < 300; ++i) {
            krc += QStringLiteral("[%1,100]<0,100,0>w%2\n").arg(random.bounded(1000) * 10).arg(i);
        }
        LyricParser parser;
        parser.parseKrc(krc);
        const QList<LyricLine> lines = parser.lines();
        for (qint64 position = -10; position < 10100; position += 5) {
            int expected = 0;
            for (int i = 0; i < lines.size(); ++i) {
                // The reference answer is the last line, in stored order, that starts at or before
                // position, or 0 when none does.
                if (lines[i].startTime <= position)
                    expected = i;
            }
            QCOMPARE(parser.findLineIndex(position), expected);
        }
    }

    void trackerStartsWithWelcome()
    {
        LyricTracker tracker;
        QCOMPARE(tracker.text(), QStringLiteral("Mirelo音乐！"));
        QCOMPARE(tracker.charIndex(), -1);
        QCOMPARE(tracker.charProgress(), 0.0f);
        QVERIFY(tracker.chars().isEmpty());
        QCOMPARE(tracker.charCount(), 0);
    }

    void trackerReportsOnlyVisibleChanges()
    {
        LyricParser parser;
        parser.parseKrc(QString::fromUtf8(timingKrc));
        LyricTracker tracker;

        // update() returns true only when something shown changed; here the text, the words and
        // the count all appear.
        QVERIFY(tracker.update(parser, 1000)); // first line appears
        QCOMPARE(tracker.text(), QStringLiteral("Hello!"));
        QCOMPARE(tracker.charCount(), 3);
        QCOMPARE(charTexts(tracker.chars()), (QStringList { "Hel", "lo", "!" }));

        QVERIFY(!tracker.update(parser, 1000)); // nothing moved
        QVERIFY(tracker.update(parser, 1001)); // 1 ms of a 500 ms word is 0.002
        QCOMPARE(tracker.charProgress(), 0.002f);

        // 1 ms of the 2000 ms word is 0.0005: each small step stays quiet, and
        // is measured from the previous update, not from the last report.
        QVERIFY(tracker.update(parser, 5000));
        QCOMPARE(tracker.text(), QStringLiteral("零一"));
        QCOMPARE(tracker.charIndex(), 1);
        QVERIFY(!tracker.update(parser, 5001));
        QVERIFY(!tracker.update(parser, 5002));
        QVERIFY(!tracker.update(parser, 5003));
        // Progress still advanced to 3 ms of 2000, which is 0.0015, though none of the three steps
        // was reported.
        QCOMPARE(tracker.charProgress(), 0.0015f);
        // The 3 ms since the update at 5003 make 0.0015, which is reported, whereas each 1 ms step
        // of 0.0005 was not.
        QVERIFY(tracker.update(parser, 5006));

        QVERIFY(tracker.update(parser, 1500)); // new word in an earlier line
        // 1500 is the end of "Hel", so the current word is word 1, "lo", of the three-word first
        // line.
        QCOMPARE(tracker.charIndex(), 1);
        QCOMPARE(tracker.charCount(), 3);
    }

    void trackerWithoutLines()
    {
        LyricParser parser;
        parser.parseKrc(QString::fromUtf8(timingKrc));
        LyricTracker tracker;
        tracker.update(parser, 1250);
        parser.clear();

        QVERIFY(tracker.update(parser, 1300));
        QCOMPARE(tracker.text(), QStringLiteral("暂无歌词"));
        QCOMPARE(tracker.charIndex(), -1);
        QCOMPARE(tracker.charProgress(), 0.0f);
        QVERIFY(tracker.chars().isEmpty());
        QCOMPARE(tracker.charCount(), 0);
        // Unlike a parse that yields no lines, clear() resets the parser's current line index to
        // 0.
        QCOMPARE(parser.currentLineIndex(), 0);
        QVERIFY(!tracker.update(parser, 9000));
    }
};

QTEST_GUILESS_MAIN(TestLyricTiming)
#include "tst_lyrictiming.moc"
