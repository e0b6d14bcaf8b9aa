/*
 * Checks how LyricParser::parseKrc turns KRC text into lines. In that text a line tag
 * "[start,duration]" is followed by word tags "<offset,duration,n>" and each word's text. Each
 * test parses into a fresh parser, reads lines() and inspects each LyricLine's start, duration,
 * joined text and charCount. It also checks the LyricChar values held as QVariants in chars, which
 * wordsOf unwraps so whole parses can be compared. The tests also pin the parselyricsuc signal
 * count and the logged messages, so changing message wording or when the signal fires breaks them.
 */
#include "lyrics/lyricparser.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A song as the service delivers it: metadata, role markers, lines out of order.
const char *const sampleKrc
    = "[id:$00000000]\n"
      "[ar:周杰伦]\n"
      "[ti:晴天]\n"
      "[by:]\n"
      "[hash:0E6F2E3F8D2A1B4C9D7E6F5A4B3C2D1E]\n"
      "[al:叶惠美]\n"
      "[sign:]\n"
      "[qq:]\n"
      "[total:269000]\n"
      "[offset:500]\n"
      "[language:eyJjb250ZW50IjpbXSwidmVyc2lvbiI6MX0=]\n"
      "[29000,2600]<0,300,0>男：<300,500,0>故<800,400,0>事<1200,600,0>的"
      "<1800,800,0>小黄花\n"
      "[32100,3100]<0,700,0>从<700,500,0>出<1200,500,0>生<1700,1400,0>那年\n"
      "[26000,2500]<0,400,0>Rap:<400,900,0>前奏 <1300,1200,0>开始\n"
      "\n"
      "[35500,2000]<0,300,0>女:<300,300,0>Rap：\n";

// Plain copy of one LyricChar's timing and text, so words compare field by field without going
// through QVariant.
struct Word
{
    qint64 offset;
    qint64 duration;
    QString text;
};

// Unwraps each entry of chars with value<LyricChar>(), keeping the words in stored order; an entry
// holding another type would come back as a default-constructed LyricChar.
QList<Word> wordsOf(const LyricLine &line)
{
    QList<Word> words;
    for (const QVariant &v : line.chars) {
        const auto ch = v.value<LyricChar>();
        words.append({ ch.startOffset, ch.duration, ch.text });
    }
    return words;
}

// Equal only if both lists hold the same lines in the same order with identical words, so two
// parses must also sort their lines alike; size checks come before indexing so mismatched lists
// never read past an end.
bool sameLines(const QList<LyricLine> &a, const QList<LyricLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QList<Word> wa = wordsOf(a[i]);
        const QList<Word> wb = wordsOf(b[i]);
        if (a[i].startTime != b[i].startTime || a[i].duration != b[i].duration
            || a[i].text != b[i].text || a[i].charCount != b[i].charCount || wa.size() != wb.size())
            return false;
        for (int j = 0; j < wa.size(); ++j) {
            if (wa[j].offset != wb[j].offset || wa[j].duration != wb[j].duration
                || wa[j].text != wb[j].text)
                return false;
        }
    }
    return true;
}

} // namespace

class TestLyricParser : public QObject
{
    Q_OBJECT

private slots:
    // One line with two word tags: the text joins the words ("Hel" + "lo" = "Hello"), charCount
    // counts word tags (2), not letters (5), and word offsets stay relative to the line start
    // (500, not 1500).
    void parsesWordsOfALine()
    {
        LyricParser parser;
        QSignalSpy parsed(&parser, &LyricParser::parselyricsuc);
        // ignoreMessage also makes the test fail if this exact debug line is not logged.
        QTest::ignoreMessage(QtDebugMsg, "KRC歌词解析完成，共 1 行");
        QVERIFY(parser.parseKrc(QStringLiteral("[1000,3000]<0,500,0>Hel<500,400,0>lo")));
        QCOMPARE(parsed.count(), 1);

        const QList<LyricLine> lines = parser.lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].startTime, 1000);
        QCOMPARE(lines[0].duration, 3000);
        QCOMPARE(lines[0].text, QStringLiteral("Hello"));
        QCOMPARE(lines[0].charCount, 2);
        const QList<Word> words = wordsOf(lines[0]);
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[1].offset, 500);
        QCOMPARE(words[1].duration, 400);
        QCOMPARE(words[1].text, QStringLiteral("lo"));
    }

    // The sample has four timed lines; the last holds only role markers and is dropped, and the
    // rest, given as 29000, 32100, 26000, come out ascending as 26000, 29000, 32100.
    void parsesServiceLyric()
    {
        LyricParser parser;
        QVERIFY(parser.parseKrc(QString::fromUtf8(sampleKrc)));
        const QList<LyricLine> lines = parser.lines();

        // Metadata skipped, the role-only line dropped, the rest sorted by start.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].startTime, 26000); // "[offset:500]" is not applied
        QCOMPARE(lines[0].text, QStringLiteral("前奏 开始"));
        QCOMPARE(lines[1].startTime, 29000);
        // The leading role word is removed from the text, so charCount 4 counts only the remaining
        // tags: 故, 事, 的, 小黄花.
        QCOMPARE(lines[1].text, QStringLiteral("故事的小黄花"));
        QCOMPARE(lines[1].charCount, 4);
        // The first kept word keeps its own offset of 300; it is neither shifted to 0 nor given
        // the removed marker's 0.
        QCOMPARE(wordsOf(lines[1]).first().offset, 300); // the role marker's time is not reused
        QCOMPARE(lines[2].startTime, 32100);
        QCOMPARE(lines[2].text, QStringLiteral("从出生那年"));
    }

    // Prepending a byte order mark and turning every "\n" into "\r\n" must yield the very same
    // lines as the plain text; the plain parse's return value is not checked.
    void byteOrderMarkAndCrLfChangeNothing()
    {
        LyricParser plain;
        LyricParser windows;
        plain.parseKrc(QString::fromUtf8(sampleKrc));
        QString withBom = QChar(0xFEFF) + QString::fromUtf8(sampleKrc);
        withBom.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        QVERIFY(windows.parseKrc(withBom));
        QVERIFY(sameLines(plain.lines(), windows.lines()));
    }

    // Each row lists the texts of the lines expected to survive, in order; an empty list also
    // means parseKrc must return false.
    void keepsOrDropsLines_data()
    {
        QTest::addColumn<QString>("krc");
        QTest::addColumn<QStringList>("texts");

        // The first five rows keep nothing: a line needs at least one word tag, a line tag must
        // hold only digits and be closed, and a word tag needs all three numbers.
        QTest::addRow("line tag without words") << "[1000,2000]只有文字" << QStringList();
        QTest::addRow("plain text") << "没有时间标签" << QStringList();
        QTest::addRow("letters in line tag") << "[1a00,2000]<0,100,0>x" << QStringList();
        QTest::addRow("word tag missing a number") << "[1000,2000]<0,100>x" << QStringList();
        QTest::addRow("unclosed line tag") << "[1000,2000<0,100,0>x" << QStringList();
        QTest::addRow("only role markers")
            << "[0,900]<0,300,0>男：<300,300,0>Rap:" << QStringList();
        // A role marker is dropped only when a word's text equals it exactly; with a trailing
        // space the word stays, space included.
        QTest::addRow("role marker compared exactly")
            << "[0,900]<0,300,0>男： <300,300,0>唱" << QStringList { QStringLiteral("男： 唱") };
        QTest::addRow("role marker inside a word")
            << "[0,900]<0,300,0>男：唱" << QStringList { QStringLiteral("男：唱") };
        // Text between the line tag and the first word tag is discarded, and the line tag itself
        // may be preceded by other text.
        QTest::addRow("text before first word ignored")
            << "[0,900]前缀<0,300,0>词" << QStringList { QStringLiteral("词") };
        QTest::addRow("line tag not at start")
            << "xx[5,900]<0,300,0>词" << QStringList { QStringLiteral("词") };
        // Only the lowercase "[ar:...]" is taken as metadata, so the "[AR:x]" line survives and
        // the "[ar:x]" line is dropped.
        QTest::addRow("metadata tags are case-sensitive")
            << "[AR:x][0,1]<0,1,0>a\n[ar:x][0,1]<0,1,0>b" << QStringList { QStringLiteral("a") };
        // Unusable lines in between do not stop the good ones; a word tag with no line tag before
        // it yields no line.
        QTest::addRow("malformed among good lines")
            << "[0,900]<0,300,0>一\n[garbage\n<0,1,0>孤词\n[900,900]<0,300,0>二"
            << QStringList { QStringLiteral("一"), QStringLiteral("二") };
        QTest::addRow("blank and space-only lines") << "\n   \n\t\n[0,900]<0,300,0>词\n\n"
                                                    << QStringList { QStringLiteral("词") };
    }

    // parseKrc returns true exactly when at least one line survives, and the signal fires once per
    // call even when nothing survives.
    void keepsOrDropsLines()
    {
        QFETCH(QString, krc);
        QFETCH(QStringList, texts);
        LyricParser parser;
        QSignalSpy parsed(&parser, &LyricParser::parselyricsuc);
        QCOMPARE(parser.parseKrc(krc), !texts.isEmpty());
        QStringList got;
        for (const LyricLine &line : parser.lines())
            got << line.text;
        QCOMPARE(got, texts);
        QCOMPARE(parsed.count(), 1);
    }

    // A number too large to hold becomes 0 instead of rejecting the line, while the other numbers
    // in the same tags still parse normally.
    void hugeNumbersBecomeZero()
    {
        LyricParser parser;
        QVERIFY(parser.parseKrc(
            QStringLiteral("[99999999999999999999,5]<99999999999999999999,7,0>词")));
        const LyricLine line = parser.lines().first();
        QCOMPARE(line.startTime, 0);
        QCOMPARE(line.duration, 5);
        QCOMPARE(wordsOf(line).first().offset, 0);
        QCOMPARE(wordsOf(line).first().duration, 7);
    }

    // Metadata alone gives no lines: the call returns false yet still logs a count of 0 and emits
    // the signal once.
    void onlyMetadataGivesNoLines()
    {
        LyricParser parser;
        QSignalSpy parsed(&parser, &LyricParser::parselyricsuc);
        QTest::ignoreMessage(QtDebugMsg, "KRC歌词解析完成，共 0 行");
        QVERIFY(!parser.parseKrc(QStringLiteral("[ti:晴天]\n[ar:周杰伦]\n[offset:0]\n")));
        QVERIFY(parser.lines().isEmpty());
        QCOMPARE(parsed.count(), 1);
    }

    // Empty input returns false, clears the earlier lines and logs a warning, but unlike the
    // metadata-only case emits no signal.
    void emptyInputClearsSilently()
    {
        LyricParser parser;
        parser.parseKrc(QString::fromUtf8(sampleKrc));
        const QList<LyricLine> earlier = parser.lines();
        QSignalSpy parsed(&parser, &LyricParser::parselyricsuc);

        QTest::ignoreMessage(QtWarningMsg, "KRC歌词文本为空");
        QVERIFY(!parser.parseKrc(QString()));
        QVERIFY(parser.lines().isEmpty());
        QCOMPARE(parsed.count(), 0);
        // The list taken before the clearing call still holds its three lines.
        QCOMPARE(earlier.size(), 3); // a copy handed out earlier keeps its lines
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLyricParser)
#include "tst_lyricparser.moc"
