/*
 * Tests LyricsConfigManager, which holds the desktop lyrics window placement, lock, orientation,
 * scale, font size, theme and mini player position. The manager loads these values from a JSON
 * file at configFilePath() when constructed and writes them on saveConfig() and on destruction.
 * init() gives every test a fresh temporary cache directory, so the file starts absent and
 * writeConfig can seed it before a manager is built. Most tests pass a fixed 2560 x 1400 available
 * area so the screen-derived defaults are predictable, then read every property by name through
 * valuesOf. Other tests pin signal counts, the mending of unusable values and the warnings that
 * get logged.
 */
#include "logcapture.h"
#include "lyrics/lyricsconfigmanager.h"
#include "platform/cachedirectory.h"
#include "testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The defaults follow from this area: horizontalX = (2560 - 600) / 2 = 980, horizontalY = 1400 -
// 200 = 1200, verticalX = 2560 - 200 = 2360, verticalY = (1400 - 300) / 2 = 550.
const QSize area(2560, 1400);

// Every property at its default for a 2560 x 1400 available area.
QVariantMap defaults()
{
    return { { "horizontalX", 980 },      { "horizontalY", 1200 },   { "horizontalWidth", 600 },
             { "horizontalHeight", 150 }, { "verticalX", 2360 },     { "verticalY", 550 },
             { "verticalWidth", 180 },    { "verticalHeight", 300 }, { "locked", false },
             { "isVertical", false },     { "scale", 1.0 },          { "fontSize", 22 },
             { "isDark", false },         { "miniPlayerX", 2220 },   { "miniPlayerY", 1268 } };
}

// Reads each property named in defaults() through the meta-object; a name with no matching
// property yields an invalid QVariant, which makes the comparison fail.
QVariantMap valuesOf(const LyricsConfigManager &config)
{
    QVariantMap values;
    const QStringList names = defaults().keys();
    for (const QString &name : names)
        values.insert(name, config.property(qPrintable(name)));
    return values;
}

// Makes sure the cache directory exists before writing; a failed QVERIFY only returns from this
// helper, and the file is closed, and so flushed, when it goes out of scope, before any manager
// reads it.
void writeConfig(const QByteArray &content)
{
    QVERIFY(CacheDirectory::ensure());
    QFile file(LyricsConfigManager::configFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns an empty object both when the file is missing and when it holds no JSON object.
QJsonObject readConfig()
{
    QFile file(LyricsConfigManager::configFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestLyricsConfigManager : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole test so the directory outlives the manager; unwritableFolderIsLogged also
    // places a blocking file inside it.
    std::unique_ptr<QTemporaryDir> m_cache;

private slots:
    // Runs before every test function, so no test sees a file left by another.
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void defaultsWithoutFile()
    {
        QTest::ignoreMessage(QtDebugMsg, "歌词配置文件不存在，使用默认值");
        LyricsConfigManager config(area);
        QCOMPARE(valuesOf(config), defaults());
    }

    // Each row lists only the properties expected to differ from defaults(); a value of the wrong
    // JSON type is ignored and its default stays.
    void readsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QVariantMap>("changed");

        QTest::addRow("theme only")
            << QByteArray(R"({"isDark": true})") << QVariantMap { { "isDark", true } };
        QTest::addRow("complete") << QByteArray(R"({"horizontal":{"x":1,"y":2,"width":3,"height":4},
                "vertical":{"x":5,"y":6,"width":7,"height":8},"locked":true,"isVertical":true,
                "scale":1.5,"fontSize":30,"isDark":true,"miniPlayer":{"x":9,"y":10}})")
                                  << QVariantMap {
                                         { "horizontalX", 1 },     { "horizontalY", 2 },
                                         { "horizontalWidth", 3 }, { "horizontalHeight", 4 },
                                         { "verticalX", 5 },       { "verticalY", 6 },
                                         { "verticalWidth", 7 },   { "verticalHeight", 8 },
                                         { "locked", true },       { "isVertical", true },
                                         { "scale", 1.5 },         { "fontSize", 30 },
                                         { "isDark", true },       { "miniPlayerX", 9 },
                                         { "miniPlayerY", 10 }
                                     };
        // Missing fields of a rectangle keep their defaults one by one.
        QTest::addRow("partial rectangle")
            << QByteArray(R"({"horizontal":{"x":-40}})") << QVariantMap { { "horizontalX", -40 } };
        // A rectangle that is not an object is skipped without affecting the other keys.
        QTest::addRow("rectangle not an object")
            << QByteArray(R"({"horizontal":3,"vertical":{"y":9}})")
            << QVariantMap { { "verticalY", 9 } };
        // A font size is taken only when the number is whole and fits an int, so 22.5 and 3e10 are
        // ignored while 30.0 counts as 30.
        QTest::addRow("fractional font size")
            << QByteArray(R"({"fontSize":22.5})") << QVariantMap();
        QTest::addRow("font size out of range")
            << QByteArray(R"({"fontSize":3e10})") << QVariantMap();
        QTest::addRow("whole number written as float")
            << QByteArray(R"({"fontSize":30.0})") << QVariantMap { { "fontSize", 30 } };
        // No coercion between types: a string scale, and flags given as a number or a string, are
        // all ignored.
        QTest::addRow("scale as string") << QByteArray(R"({"scale":"1.5"})") << QVariantMap();
        QTest::addRow("flags as numbers")
            << QByteArray(R"({"locked":1,"isDark":"true"})") << QVariantMap();
        QTest::addRow("top-level array") << QByteArray("[1,2,3]") << QVariantMap();
        QTest::addRow("empty object") << QByteArray("{}") << QVariantMap();
    }

    // Inserting changed overwrites only the listed keys; the debug line naming the file path must
    // also be logged.
    void readsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QVariantMap, changed);
        writeConfig(content);

        QTest::ignoreMessage(
            QtDebugMsg, qPrintable("歌词配置已加载: " + LyricsConfigManager::configFilePath()));
        LyricsConfigManager config(area);
        QVariantMap expected = defaults();
        expected.insert(changed);
        QCOMPARE(valuesOf(config), expected);
    }

    // Values the window could not use: scale outside the zoom range, no size,
    // or a place where less than 50 px of the window shows on the screen.
    void unusableValuesAreMended_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QVariantMap>("changed");
        QTest::addColumn<bool>("warned");

        // A non-positive scale falls back to the default 1.0, while a positive one outside the
        // range is clamped: 1e6 becomes 1.5 and 0.01 becomes 0.5; 0.5 itself passes without a
        // warning, so the limits are inclusive.
        QTest::addRow("scale zero") << QByteArray(R"({"scale":0})") << QVariantMap() << true;
        QTest::addRow("scale negative") << QByteArray(R"({"scale":-2})") << QVariantMap() << true;
        QTest::addRow("scale huge")
            << QByteArray(R"({"scale":1e6})") << QVariantMap { { "scale", 1.5 } } << true;
        QTest::addRow("scale tiny")
            << QByteArray(R"({"scale":0.01})") << QVariantMap { { "scale", 0.5 } } << true;
        QTest::addRow("scale at the limit")
            << QByteArray(R"({"scale":0.5})") << QVariantMap { { "scale", 0.5 } } << false;
        // A width or height of zero or less is not kept; the default size stays.
        QTest::addRow("no size") << QByteArray(
            R"({"horizontal":{"width":0,"height":-3},"vertical":{"width":-1}})")
                                 << QVariantMap() << true;
        // A size larger than the area is clamped to 2560 x 1400.
        QTest::addRow("size beyond the screen")
            << QByteArray(R"({"vertical":{"width":100000,"height":5000}})")
            << QVariantMap { { "verticalWidth", 2560 }, { "verticalHeight", 1400 } } << true;
        // The window is pulled back until 50 px show: x = 2560 - 50 = 2510; y is already on screen
        // and stays.
        QTest::addRow("far right")
            << QByteArray(R"({"horizontal":{"x":100000,"y":100}})")
            << QVariantMap { { "horizontalX", 2510 }, { "horizontalY", 100 } } << true;
        // With the default height of 150, y = 50 - 150 = -100 leaves exactly 50 px showing.
        QTest::addRow("far above")
            << QByteArray(R"({"horizontal":{"x":10,"y":-100000}})")
            << QVariantMap { { "horizontalX", 10 }, { "horizontalY", -100 } } << true;
        // Boundary: with width 600, x = -550 leaves 50 px and y = 1350 leaves 1400 - 1350 = 50 px,
        // so no warning; one pixel more in either direction is moved back to -550 and 1350.
        QTest::addRow("50 px showing")
            << QByteArray(R"({"horizontal":{"x":-550,"y":1350}})")
            << QVariantMap { { "horizontalX", -550 }, { "horizontalY", 1350 } } << false;
        QTest::addRow("49 px showing")
            << QByteArray(R"({"horizontal":{"x":-551,"y":1351}})")
            << QVariantMap { { "horizontalX", -550 }, { "horizontalY", 1350 } } << true;
        // With the column width of 180, x = 50 - 180 = -130 and y = 1400 - 50 = 1350; the int
        // extremes must not overflow while being mended.
        QTest::addRow("column far left and below")
            << QByteArray(R"({"vertical":{"x":-2147483648,"y":2147483647}})")
            << QVariantMap { { "verticalX", -130 }, { "verticalY", 1350 } } << true;
        // A move of 2^31 px: one more than an int can count.
        QTest::addRow("small column at the lowest int")
            << QByteArray(R"({"vertical":{"y":-2147483648,"height":30}})")
            << QVariantMap { { "verticalY", 0 }, { "verticalHeight", 30 } } << true;
        // The mini player follows the same rule, coming back to x = 2510.
        QTest::addRow("mini player far right")
            << QByteArray(R"({"miniPlayer":{"x":100000,"y":100}})")
            << QVariantMap { { "miniPlayerX", 2510 }, { "miniPlayerY", 100 } } << true;
    }

    // Collects every logged line instead of expecting exact texts, because only whether any
    // warning appeared is checked.
    void unusableValuesAreMended()
    {
        QFETCH(QByteArray, content);
        QFETCH(QVariantMap, changed);
        QFETCH(bool, warned);
        writeConfig(content);

        LogCapture log;
        LyricsConfigManager config(area);
        QVariantMap expected = defaults();
        expected.insert(changed);
        QCOMPARE(valuesOf(config), expected);
        QStringList warnings;
        for (const LogCapture::Line &line : log.lines()) {
            if (line.type == QtWarningMsg)
                warnings << line.text;
        }
        QCOMPARE(!warnings.isEmpty(), warned);
    }

    // Content that is not a JSON document: free text, a cut-off object, nothing at all, and bytes
    // that are not valid text.
    void garbageFileKeepsDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addRow("not JSON") << QByteArray("isDark = true");
        QTest::addRow("truncated") << QByteArray(R"({"isDark": tr)");
        QTest::addRow("empty file") << QByteArray();
        QTest::addRow("binary") << QByteArray("\xff\xfe\x00\x01", 4);
    }

    // The format warning must appear both at construction and at an explicit loadConfig; the
    // failed reload emits no configChanged and leaves the defaults in place.
    void garbageFileKeepsDefaults()
    {
        QFETCH(QByteArray, content);
        writeConfig(content);
        QTest::ignoreMessage(QtWarningMsg, "歌词配置文件格式错误");
        LyricsConfigManager config(area);
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        QTest::ignoreMessage(QtWarningMsg, "歌词配置文件格式错误");
        config.loadConfig();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(valuesOf(config), defaults());
    }

    // The braces destroy the first manager before the file is read. The file must use the indented
    // layout and hold exactly the eight listed top-level keys. A new manager must then read every
    // saved value back.
    void savesAndReloads()
    {
        {
            LyricsConfigManager config(area);
            config.setHorizontalX(12);
            config.setVerticalHeight(420);
            config.setLocked(true);
            config.setScale(1.25);
            config.setFontSize(28);
            config.setMiniPlayerX(40);
            config.saveConfig();
        }
        QFile file(LyricsConfigManager::configFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("\n    \"fontSize\": 28")); // indented form
        const QJsonObject saved = QJsonDocument::fromJson(text).object();
        QCOMPARE(saved.value("horizontal").toObject().value("x").toInt(), 12);
        QCOMPARE(saved.value("vertical").toObject().value("height").toInt(), 420);
        QCOMPARE(saved.value("scale").toDouble(), 1.25);
        QCOMPARE(saved.keys(),
                 (QStringList { "fontSize", "horizontal", "isDark", "isVertical", "locked",
                                "miniPlayer", "scale", "vertical" }));

        LyricsConfigManager reloaded(area);
        QVariantMap expected = defaults();
        expected.insert({ { "horizontalX", 12 },
                          { "verticalHeight", 420 },
                          { "locked", true },
                          { "scale", 1.25 },
                          { "fontSize", 28 },
                          { "miniPlayerX", 40 } });
        QCOMPARE(valuesOf(reloaded), expected);
    }

    // A setter alone writes nothing; destroying the manager writes the file.
    void savesWhenDestroyed()
    {
        auto config = std::make_unique<LyricsConfigManager>(area);
        config->setIsDark(true);
        QVERIFY(!QFile::exists(LyricsConfigManager::configFilePath()));
        config.reset();
        QCOMPARE(readConfig().value("isDark").toBool(), true);
    }

    // Setting a value equal to the current one emits nothing, and a scale within 1e-13 of the
    // current one counts as equal and is not stored. Setters do not clamp, unlike loading, and do
    // not save.
    void settersReportRealChanges()
    {
        LyricsConfigManager config(area);
        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.setFontSize(22);
        config.setHorizontalX(980);
        config.setIsDark(false);
        config.setScale(1.0000000000001);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(config.scale(), 1.0);

        config.setScale(1.001);
        config.setVerticalY(-5); // not clamped
        config.setIsVertical(true);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(config.verticalY(), -5);
        QVERIFY(!QFile::exists(LyricsConfigManager::configFilePath())); // setters do not save
    }

    // The seeded file is loaded first; resetToDefaults then restores every lyrics window property
    // to the defaults for the area given at construction and emits configChanged once. The theme
    // and the mini player position are kept, and the file is left as it was.
    void resetUsesSizeMeasuredAtStart()
    {
        writeConfig(R"({"isDark":true,"fontSize":40,"locked":true,"horizontal":{"x":1},
                        "miniPlayer":{"x":7,"y":8}})");
        LyricsConfigManager config(area);
        config.setScale(2.0);
        config.setIsVertical(true);
        const QByteArray before = QJsonDocument(readConfig()).toJson();

        QSignalSpy changed(&config, &LyricsConfigManager::configChanged);
        config.resetToDefaults();
        QCOMPARE(changed.count(), 1);
        QVariantMap expected = defaults();
        // Neither the theme nor the mini player is a desktop lyrics setting.
        expected.insert({ { "isDark", true }, { "miniPlayerX", 7 }, { "miniPlayerY", 8 } });
        QCOMPARE(valuesOf(config), expected);
        QCOMPARE(QJsonDocument(readConfig()).toJson(), before); // nothing saved
    }

    // Without an area, the defaults follow the primary screen's available size, or 1920 x 1080
    // when no screen exists; at 1920 x 1080 that gives 660, 880, 1720 and 390.
    void screenDefaultsFollowTheScreen()
    {
        LyricsConfigManager config;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->availableGeometry().size() : QSize(1920, 1080);
        QCOMPARE(config.horizontalX(), (size.width() - 600) / 2);
        QCOMPARE(config.horizontalY(), size.height() - 200);
        QCOMPARE(config.verticalX(), size.width() - 200);
        QCOMPARE(config.verticalY(), (size.height() - 300) / 2);
    }

    // Pointing the cache directory environment variable below a regular file makes creating the
    // directory fail; saving then logs two warnings while the value stays in memory. The second
    // pair of expected warnings is for the save on destruction at the end of the scope.
    void unwritableFolderIsLogged()
    {
        // The cache folder cannot exist: its parent is a file.
        QFile blocker(m_cache->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("MIRELO_CACHE_DIR", blocker.fileName().toUtf8() + "/cache");

        LyricsConfigManager config(area);
        config.setFontSize(30);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^无法创建缓存目录"));
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable("无法保存歌词配置到: " + LyricsConfigManager::configFilePath()));
        config.saveConfig();
        QCOMPARE(config.fontSize(), 30);
        // Saved again on destruction, with the same outcome.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^无法创建缓存目录"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^无法保存歌词配置到:"));
    }
};

// Creates a full application object, which QGuiApplication::primaryScreen needs.
QTEST_MAIN(TestLyricsConfigManager)
#include "tst_lyricsconfigmanager.moc"
