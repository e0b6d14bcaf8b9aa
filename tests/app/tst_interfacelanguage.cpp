/*
 * Checks how InterfaceLanguage::resolve picks the interface language from an environment value, a
 * saved choice and the system's preferred languages. It also checks that install loads the English
 * translation built into the program. The rows show the order of precedence: a known variable
 * beats the choice, a known choice beats the system, and only the first system entry counts. Each
 * row lists environment, choice, system list and the expected language code.
 */
#include "platform/interfacelanguage.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

// Which language the interface takes, and the English translation compiled
// into the program.
class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void englishTranslationIsInstalled();
};

void TestInterfaceLanguage::resolve_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("language");
    const QStringList chineseSystem { QStringLiteral("zh-CN"), QStringLiteral("zh") };
    const QStringList englishSystem { QStringLiteral("en-US"), QStringLiteral("en") };
    // With the environment and choice empty, the system list decides; "zh-CN" first yields "zh".
    QTest::addRow("Chinese system") << ""
                                    << "" << chineseSystem << "zh";
    // A tag carrying a script and region still yields "zh", so only the leading language part is
    // compared.
    QTest::addRow("traditional Chinese system") << ""
                                                << "" << QStringList { "zh-Hant-TW" } << "zh";
    QTest::addRow("English system") << ""
                                    << "" << englishSystem << "en";
    QTest::addRow("German system") << ""
                                   << "" << QStringList { "de-DE" } << "en";
    QTest::addRow("C locale") << ""
                              << "" << QStringList { "C" } << "en";
    // Only the first system entry decides: "en-GB" comes before "zh-CN", so English wins even
    // though Chinese is listed.
    QTest::addRow("Chinese only as a fallback") << ""
                                                << "" << QStringList { "en-GB", "zh-CN" } << "en";
    // With nothing to go on, the result is "zh", the language the source strings are written in.
    QTest::addRow("no system language") << ""
                                        << "" << QStringList() << "zh";
    QTest::addRow("choice over the system") << ""
                                            << "zh" << englishSystem << "zh";
    QTest::addRow("English chosen") << ""
                                    << "en" << chineseSystem << "en";
    // The unrecognised choice "fr" is passed over, and the Chinese system decides instead of a
    // fixed English fallback.
    QTest::addRow("unknown choice") << ""
                                    << "fr" << chineseSystem << "zh";
    QTest::addRow("variable over the choice") << "en"
                                              << "zh" << chineseSystem << "en";
    // Blanks and case in the variable are tolerated: " ZH " counts as "zh" and overrides the "en"
    // choice.
    QTest::addRow("variable written loosely") << " ZH "
                                              << "en" << englishSystem << "zh";
    // An unknown variable is skipped, so the next level, the "en" choice, decides.
    QTest::addRow("unknown variable") << "fr"
                                      << "en" << chineseSystem << "en";
}

void TestInterfaceLanguage::resolve()
{
    QFETCH(QString, environment);
    QFETCH(QString, choice);
    QFETCH(QStringList, system);
    QFETCH(QString, language);
    QCOMPARE(InterfaceLanguage::resolve(environment, choice, system), language);
}

void TestInterfaceLanguage::englishTranslationIsInstalled()
{
    // For "zh", install returns no translator because the source strings are already Chinese, so
    // translate must return the key unchanged.
    QVERIFY(!InterfaceLanguage::install(QCoreApplication::instance(), QStringLiteral("zh")));
    QCOMPARE(QCoreApplication::translate("TrayHandler", "显示主界面"),
             QStringLiteral("显示主界面"));
    {
        // The translator lives only inside this block; the check after the block shows that
        // destroying it removes the English text again.
        const auto translator
            = InterfaceLanguage::install(QCoreApplication::instance(), QStringLiteral("en"));
        QVERIFY(translator);
        QCOMPARE(QCoreApplication::translate("TrayHandler", "显示主界面"),
                 QStringLiteral("Show the main window"));
        // With n = 30 the plural form must fill %n and pick the English plural wording.
        QCOMPARE(QCoreApplication::translate("TrayHandler", "%n 分钟后", nullptr, 30),
                 QStringLiteral("In 30 minutes"));
    }
    QCOMPARE(QCoreApplication::translate("TrayHandler", "显示主界面"),
             QStringLiteral("显示主界面"));
}

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
