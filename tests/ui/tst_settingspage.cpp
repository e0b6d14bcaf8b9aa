/*
 * Drives the running program's settings page through the UI harness and checks each choice in up
 * to three places: the live object it should reach (theme singleton, tray handler, app settings,
 * cache manager, room-server setting), the page's own labels, and the JSON files in the harness
 * cache folder. All slots share one program instance and run in declaration order, so later slots
 * build on earlier state. The theme rows expect to start light, and choicesSurviveARestart reads
 * back exactly the choices the earlier slots left behind. openPage lets each slot run whether or
 * not the page is already open.
 */
#include "uitestcase.h"

#include "app/trayhandler.h"
#include "core/servicesettings.h"
#include "platform/appsettings.h"
#include "player/cachemanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The settings page of the running program, opened from the top bar's gear:
// each choice takes effect and is there again after a restart.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gearOpensPageAndBackReturns();
    void themeFollowsChoice_data();
    void themeFollowsChoice();
    void closeBehaviourReachesTray_data();
    void closeBehaviourReachesTray();
    void invalidAddressIsRefusedValidOneUsed();
    void startChoicesAreKept();
    void cacheLimitAndClear();
    void choicesSurviveARestart();
    void noQmlWarnings();

private:
    void openPage();
    void enterAddress(const QString &row, const QString &value);
    QJsonObject savedFile(const QString &name) const;

    UiHarness m_ui { UiHarness::Program };
};

// Unsets the room-server environment variable and deletes the saved service settings before
// reloading them, so the address tests start from defaults rather than from the environment or an
// earlier run; all of this happens before the program starts.
void TestSettingsPage::initTestCase()
{
    m_ui.prepare(QStringLiteral("http://127.0.0.1:9/api"));
    qunsetenv("MIRELO_ROOM_SERVER");
    QFile::remove(ServiceSettings::settingsFilePath());
    ServiceSettings::reload();
    QVERIFY(m_ui.start());
}

// Idempotent: slots call it whether or not a previous slot left the page open, and the gear is
// clicked only when the page is not already shown.
void TestSettingsPage::openPage()
{
    if (m_ui.isShown(QStringLiteral("SettingsPage")))
        return;
    m_ui.click(QStringLiteral("settingsButton"));
    QTRY_VERIFY(m_ui.isShown(QStringLiteral("SettingsPage")));
}

// Missing or unreadable files give an empty object, so callers fall back to the default passed to
// toBool; each caller picks the opposite of the value it expects, so a missing file fails the
// comparison instead of passing.
QJsonObject TestSettingsPage::savedFile(const QString &name) const
{
    QFile file(QDir(m_ui.cacheDir()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestSettingsPage::gearOpensPageAndBackReturns()
{
    QVERIFY(!m_ui.isShown(QStringLiteral("SettingsPage")));
    openPage();
    QCOMPARE(m_ui.text(QStringLiteral("cacheFolderText")),
             QDir::toNativeSeparators(m_ui.cacheDir()));
    m_ui.click(QStringLiteral("backButton"));
    QTRY_VERIFY(!m_ui.isShown(QStringLiteral("SettingsPage")));
    QTRY_VERIFY(m_ui.isShown(QStringLiteral("homePageLoader")));
}

void TestSettingsPage::themeFollowsChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("dark");
    // The program starts light without a saved choice.
    QTest::addRow("dark") << "themeOptions_0" << true;
    QTest::addRow("light") << "themeOptions_1" << false;
}

void TestSettingsPage::themeFollowsChoice()
{
    QFETCH(QString, button);
    QFETCH(bool, dark);
    openPage();
    // Each row starts from the opposite of the theme it selects: the dark row runs on the initial
    // light theme, and the light row on the dark theme the first row left.
    QCOMPARE(m_ui.eval(QStringLiteral("AppTheme.isDark")).toBool(), !dark);
    m_ui.click(button);
    QTRY_COMPARE(m_ui.eval(QStringLiteral("AppTheme.isDark")).toBool(), dark);
    QTRY_COMPARE(m_ui.findItem(button)->property("selected").toBool(), true);
    QCOMPARE(savedFile(QStringLiteral("lyrics_config.json")).value("isDark").toBool(!dark), dark);
}

void TestSettingsPage::closeBehaviourReachesTray_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closeToTray");
    // Quit runs first so that hide to tray, the value choicesSurviveARestart expects, is the last
    // one saved.
    QTest::addRow("quit") << "closeOptions_1" << false;
    QTest::addRow("hide to tray") << "closeOptions_0" << true;
}

void TestSettingsPage::closeBehaviourReachesTray()
{
    QFETCH(QString, button);
    QFETCH(bool, closeToTray);
    openPage();
    m_ui.click(button);
    // Retried because the choice may reach the tray handler after the click returns; the settings
    // object and the saved file must then agree with it.
    QTRY_COMPARE(m_ui.application()->tray()->closeToTray(), closeToTray);
    QCOMPARE(m_ui.application()->settings()->closeToTray(), closeToTray);
    QCOMPARE(
        savedFile(QStringLiteral("app_settings.json")).value("closeToTray").toBool(!closeToTray),
        closeToTray);
}

// The row name prefixes both the input and its Save button. The field is cleared directly, focused
// by a click, filled with typed key events and checked to hold the value before Save is pressed.
void TestSettingsPage::enterAddress(const QString &row, const QString &value)
{
    QQuickItem *input = m_ui.findItem(row + QStringLiteral("Input"));
    QVERIFY(input);
    input->setProperty("text", QString());
    m_ui.click(input);
    QTRY_VERIFY(input->hasActiveFocus());
    m_ui.typeText(value);
    QTRY_COMPARE(input->property("text").toString(), value);
    m_ui.click(row + QStringLiteral("Save"));
}

void TestSettingsPage::invalidAddressIsRefusedValidOneUsed()
{
    openPage();
    const QString before = ServiceSettings::roomServer();
    const QString message = QStringLiteral("roomServerRowMessage");

    // An http address is refused: the row's message must mention the ws scheme and the stored room
    // server must stay what it was.
    enterAddress(QStringLiteral("roomServerRow"), QStringLiteral("http://127.0.0.1:4555"));
    QTRY_VERIFY(m_ui.text(message).contains(QStringLiteral("ws://")));
    QCOMPARE(ServiceSettings::roomServer(), before);

    // The accepted address is the one choicesSurviveARestart expects after a reload.
    enterAddress(QStringLiteral("roomServerRow"), QStringLiteral("ws://127.0.0.1:4555"));
    QTRY_COMPARE(ServiceSettings::roomServer(), QStringLiteral("ws://127.0.0.1:4555"));
    QVERIFY(m_ui.text(message).startsWith(QStringLiteral("已保存")));

    // The service address comes from the environment here, which the page says.
    QVERIFY(
        m_ui.text(QStringLiteral("serviceBaseRowMessage")).contains(QStringLiteral("环境变量")));
}

void TestSettingsPage::startChoicesAreKept()
{
    openPage();
    AppSettings *settings = m_ui.application()->settings();
    // Each switch is clicked once, so these checks assume the defaults: start minimized off,
    // desktop lyrics on, notifications off.
    m_ui.click(QStringLiteral("startMinimizedRowSwitch"));
    QTRY_VERIFY(settings->startMinimized());
    m_ui.click(QStringLiteral("desktopLyricsRowSwitch"));
    QTRY_VERIFY(!settings->desktopLyricsAtStart());
    // The notifier object must follow the setting: disabled before the click, enabled after it.
    QVERIFY(!m_ui.eval(QStringLiteral("songNotifier.enabled")).toBool());
    m_ui.click(QStringLiteral("notificationsRowSwitch"));
    QTRY_VERIFY(settings->songNotifications());
    QVERIFY(m_ui.eval(QStringLiteral("songNotifier.enabled")).toBool());
    QVERIFY(m_ui.findItem(QStringLiteral("notificationsRowSwitch"))->property("checked").toBool());
}

void TestSettingsPage::cacheLimitAndClear()
{
    openPage();
    CacheManager *cache = m_ui.application()->cache();
    m_ui.click(QStringLiteral("cacheLimitOptions_0"));
    // Option 0 sets a limit of 500 * 1024 * 1024 = 524288000 bytes.
    QTRY_COMPARE(cache->limit(), 500LL * 1024 * 1024);

    const QDir folder(m_ui.cacheDir());
    // Two 4096-byte .mp3 files and one lyrics file; the usage label's first figure must read 8 KB,
    // that is 2 × 4096 = 8192 bytes, so the lyrics file is not counted there.
    for (const char *name : { "aaa.mp3", "bbb.mp3", "lyrics_aaa.json" }) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // The files were written outside the cache manager, so it is told to rescan the folder before
    // the label can change.
    cache->refresh();
    QTRY_VERIFY(
        m_ui.text(QStringLiteral("cacheUsageText")).startsWith(QStringLiteral("歌曲 8 KB")));

    // Clearing needs a confirmation step; afterwards all three files must be gone and the first
    // figure must read 0 B again.
    m_ui.click(QStringLiteral("clearCacheButton"));
    QTRY_VERIFY(m_ui.isShown(QStringLiteral("clearCacheConfirmButton")));
    m_ui.click(QStringLiteral("clearCacheConfirmButton"));
    QTRY_VERIFY(!folder.exists(QStringLiteral("aaa.mp3")));
    QVERIFY(!folder.exists(QStringLiteral("bbb.mp3")));
    QVERIFY(!folder.exists(QStringLiteral("lyrics_aaa.json")));
    QTRY_VERIFY(m_ui.text(QStringLiteral("cacheMessageText")).startsWith(QStringLiteral("已清除")));
    QVERIFY(m_ui.text(QStringLiteral("cacheUsageText")).startsWith(QStringLiteral("歌曲 0 B")));
}

// Must run after the earlier slots. A fresh AppSettings reads the files they wrote, and
// ServiceSettings is reloaded from disk, so the saved room server is compared, not the one in
// memory. The theme is read from its file, where the last theme row left it light.
void TestSettingsPage::choicesSurviveARestart()
{
    // What the next run reads from the files.
    const AppSettings next;
    QVERIFY(next.closeToTray());
    QVERIFY(next.startMinimized());
    QVERIFY(!next.desktopLyricsAtStart());
    QVERIFY(next.songNotifications());
    QCOMPARE(next.cacheLimit(), 500LL * 1024 * 1024);
    ServiceSettings::reload();
    QCOMPARE(ServiceSettings::roomServer(), QStringLiteral("ws://127.0.0.1:4555"));
    QCOMPARE(savedFile(QStringLiteral("lyrics_config.json")).value("isDark").toBool(true), false);
}

void TestSettingsPage::noQmlWarnings()
{
    // Placed last so the list covers everything the earlier slots triggered; it must be empty.
    QCOMPARE(m_ui.qmlWarnings(), QStringList());
}

MIRELO_UI_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
