/*
 * Checks SafeFileName::fromText, which turns arbitrary text into a file name within a UTF-8 byte
 * budget. Each row gives the text, maxBytes and the expected name, and every result must also fit
 * the budget.
 */
#include "platform/safefilename.h"

#include <QtTest>

// File names made from outside text: accepted by Windows and Linux alike.
class TestSafeFileName : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data();
    void fromText();
};

void TestSafeFileName::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("name");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, a surrogate pair
    QTest::addRow("plain") << "晴天 - 周杰伦" << 200 << "晴天 - 周杰伦";
    QTest::addRow("forbidden on windows")
        << "a<b>c:d\"e/f\\g|h?i*j" << 200 << "a_b_c_d_e_f_g_h_i_j";
    QTest::addRow("control characters") << QString("a\tb\nc") + QChar(1) + "d" << 200 << "a_b_c_d";
    QTest::addRow("trailing dots and blanks") << "晴天. . " << 200 << "晴天";
    QTest::addRow("leading dots stay") << "..晴天" << 200 << "..晴天";
    // Stripping the trailing dots leaves nothing, and an empty result becomes "_".
    QTest::addRow("only dots") << "..." << 200 << "_";
    QTest::addRow("empty") << "" << 200 << "_";
    // Reserved device names get a leading '_', also with an extension or in mixed case; COM10 is
    // not reserved.
    QTest::addRow("reserved device") << "CON" << 200 << "_CON";
    QTest::addRow("reserved with extension") << "nul.mp3" << 200 << "_nul.mp3";
    QTest::addRow("reserved port") << "Com1" << 200 << "_Com1";
    QTest::addRow("not reserved") << "COM10" << 200 << "COM10";
    // Each 0x6674 character takes 3 UTF-8 bytes, so 200 bytes hold 66 of them (198 bytes).
    QTest::addRow("cut at a whole character")
        << QString(100, QChar(0x6674)) << 200 << QString(66, QChar(0x6674));
    // 1 + 49 × 4 = 197 bytes, and a 50th pair would make 201, so the cut falls between pairs,
    // never inside one.
    QTest::addRow("pair kept whole") << "a" + smile.repeated(60) << 200 << "a" + smile.repeated(49);
    // Cutting to 3 bytes gives "ab ", and the trailing blank is then trimmed.
    QTest::addRow("cut leaves a trailing blank") << "ab cd" << 3 << "ab";
    // An unpaired surrogate is replaced by '_', like a forbidden character.
    QTest::addRow("lone surrogate") << QString(QChar(0xD800)) + "x" << 200 << "_x";
}

void TestSafeFileName::fromText()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, name);
    const QString made = SafeFileName::fromText(text, maxBytes);
    QCOMPARE(made, name);
    QVERIFY(made.toUtf8().size() <= maxBytes);
}

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "tst_safefilename.moc"
