/*
 * Checks AppSettings against its file on disk. defaults() writes each row's bytes to
 * AppSettings::defaultFilePath() before constructing an instance. choicesSurviveARestart() changes
 * every setting in one instance and reads them back from a second one created after the first is
 * destroyed.
 */
#include "platform/appsettings.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// The program's settings file: defaults, every choice kept across a restart,
// and a damaged file falling back to the defaults.
class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    // Replaces the temporary directory before every test and row and keeps it alive until the next
    // one.
    void init() { m_cache = TestSupport::useFreshCacheDir(); }
    void defaults_data();
    void defaults();
    void choicesSurviveARestart();

private:
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestAppSettings::defaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("no file") << QByteArray();
    // Truncated JSON that cannot be parsed at all.
    QTest::addRow("damaged") << QByteArray("{\"closeToTray\": fal");
    // Every key is present but unusable: a string for a flag, a negative limit, a number for a
    // flag and a language that is not accepted; each falls back to its own default.
    QTest::addRow("wrong types") << QByteArray("{\"closeToTray\": \"no\", \"cacheLimit\": -5, "
                                               "\"songNotifications\": 1, \"language\": \"fr\"}");
}

void TestAppSettings::defaults()
{
    QFETCH(QByteArray, content);
    // A null array marks the row without a file, so nothing is written for it.
    if (!content.isNull()) {
        QFile file(AppSettings::defaultFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const AppSettings settings;
    QVERIFY(settings.closeToTray());
    QVERIFY(!settings.startMinimized());
    QVERIFY(settings.desktopLyricsAtStart());
    QVERIFY(!settings.songNotifications());
    // 2048 MiB is 2147483648 bytes, one past the int range, hence the long long arithmetic.
    QCOMPARE(settings.cacheLimit(), 2048LL * 1024 * 1024);
    QCOMPARE(settings.cacheFolder(), QString());
    QCOMPARE(settings.language(), QString());
}

void TestAppSettings::choicesSurviveARestart()
{
    {
        AppSettings settings;
        QSignalSpy closeChanged(&settings, &AppSettings::closeToTrayChanged);
        settings.setCloseToTray(false);
        // Setting the same value again must not emit, so one real change gives exactly one signal.
        settings.setCloseToTray(false);
        QCOMPARE(closeChanged.size(), 1);
        settings.setStartMinimized(true);
        settings.setDesktopLyricsAtStart(false);
        settings.setSongNotifications(true);
        settings.setCacheLimit(500LL * 1024 * 1024);
        // A negative limit is ignored, and the earlier 500 MiB stays.
        settings.setCacheLimit(-1);
        settings.setCacheFolder(QStringLiteral("/music/缓存"));
        settings.setLanguage(QStringLiteral("en"));
    }
    // The first instance is gone by now, so this one can only learn the choices from the file.
    const AppSettings settings;
    QVERIFY(!settings.closeToTray());
    QVERIFY(settings.startMinimized());
    QVERIFY(!settings.desktopLyricsAtStart());
    QVERIFY(settings.songNotifications());
    QCOMPARE(settings.cacheLimit(), 500LL * 1024 * 1024);
    QCOMPARE(settings.cacheFolder(), QStringLiteral("/music/缓存"));
    QCOMPARE(settings.language(), QStringLiteral("en"));
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
