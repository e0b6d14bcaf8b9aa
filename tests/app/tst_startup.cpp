/*
 * Builds Application on top of the test's QApplication and checks what start-up leaves behind.
 * initTestCase redirects the temp, cache and settings folders and points the service at loopback
 * before any Application exists. Each test builds its own Application and destroys it at the end
 * of its scope before the next one starts. Process preparation is checked on its own, and the tray
 * quit path is checked by running the event loop.
 */
#include "account/usermanager.h"
#include "app/application.h"
#include "app/trayhandler.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QWindow>

// Starts the real application object in this process: every controller, the
// main window, the desktop-lyrics window and the tray.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mediaEnvironmentIsOverwritten();
    void publishesControllersAndWindows();
    void unwritableCacheDirectoryIsLoggedNotFatal();
    void offlineStartKeepsTheLogin();
    void trayQuitEndsLoopWithZero();

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_cache;
    QTemporaryDir m_settings;
};

void TestStartup::initTestCase()
{
    qputenv("TMPDIR", m_tmp.path().toUtf8());
    qputenv("MIRELO_CACHE_DIR", m_cache.path().toUtf8());
    qputenv("MIRELO_SERVICE_BASE", "http://127.0.0.1:9/api");
    // Both native and INI user settings are redirected, so the stored login and any other
    // QSettings stay inside the temp folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestStartup::mediaEnvironmentIsOverwritten()
{
    // Setting a value first proves that prepareProcess overwrites it and does not only fill gaps.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    Application::prepareProcess();
    QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("ffmpeg"));
    QCOMPARE(qgetenv("QT_FFMPEG_RTSP_TRANSPORT"), QByteArray("tcp"));
    QCOMPARE(qgetenv("QT_FFMPEG_RTSP_REORDER_QUEUE_SIZE"), QByteArray("20"));
    QCOMPARE(qgetenv("QT_FFMPEG_PLAYER_BUFFER"), QByteArray("15000"));
}

void TestStartup::publishesControllersAndWindows()
{
    Application app(*qApp);
    QVERIFY(!app.handedOver());
    QQmlContext *context = app.engine()->rootContext();
    const char *names[]
        = { "hostSearch",   "complexsearch", "playlistmanager", "recommendation", "websocket",
            "lyricsConfig", "appUpdater",    "userManager",     "favoriteSongs",  "songSaver" };
    for (const char *name : names) {
        QObject *object = context->contextProperty(QString::fromLatin1(name)).value<QObject *>();
        // QVERIFY2 names the missing controller in the failure message.
        QVERIFY2(object, name);
    }

    QVERIFY(app.mainWindow());
    QCOMPARE(app.mainWindow()->objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(app.mainWindow()->size(), QSize(1057, 752));

    auto *lyrics = qobject_cast<QWindow *>(app.desktopLyricsWindow());
    QVERIFY(lyrics);
    // The desktop-lyrics window is already shown at start.
    QVERIFY(lyrics->isVisible());
    QCOMPARE(context->contextProperty(QStringLiteral("desktopLyricsWindow")).value<QObject *>(),
             lyrics);

    // Shown again after being hidden, it stays on top and never takes focus.
    lyrics->hide();
    lyrics->show();
    QVERIFY(lyrics->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(lyrics->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

void TestStartup::unwritableCacheDirectoryIsLoggedNotFatal()
{
    // A folder cannot be created under /proc, which triggers the warning.
    qputenv("MIRELO_CACHE_DIR", "/proc/mirelo-cannot-exist");
    // ignoreMessage also makes the test fail if this warning is never logged.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("无法创建缓存目录.*mirelo-cannot-exist")));
    {
        Application app(*qApp);
        QVERIFY(app.mainWindow());
    }
    // Restored so later tests get a writable cache.
    qputenv("MIRELO_CACHE_DIR", m_cache.path().toUtf8());
}

void TestStartup::offlineStartKeepsTheLogin()
{
    {
        // A login kept by an earlier run; the service cannot be reached now.
        QSettings settings(QStringLiteral("MireloMusic"), QStringLiteral("UserConfig"));
        settings.setValue(QStringLiteral("token"), QStringLiteral("TOKEN-offline-5150"));
        settings.setValue(QStringLiteral("userid"), QStringLiteral("88"));
        settings.setValue(QStringLiteral("nickname"), QStringLiteral("离线用户"));
    }
    Application app(*qApp);
    auto *users = app.engine()
                      ->rootContext()
                      ->contextProperty(QStringLiteral("userManager"))
                      .value<UserManager *>();
    QVERIFY(users && users->isLoggedIn());
    QSignalSpy renewal(users, &UserManager::tokenRefreshResult);
    // Renewal against the unreachable loopback service reports false.
    QVERIFY(renewal.wait(10000)); // the renewal a moment after the window shows
    QCOMPARE(renewal.first().first().toBool(), false);

    // Nothing was refused: the session stays and is renewed later, and no
    // login dialog asks for a new SMS code.
    QVERIFY(users->isLoggedIn());
    QCOMPARE(users->nickname(), QStringLiteral("离线用户"));
    QVERIFY(users->renewalPending());
    QObject *dialog = app.mainWindow()->findChild<QObject *>(QStringLiteral("loginPopup"));
    QVERIFY(dialog);
    QVERIFY(!dialog->property("visible").toBool());
    // Ends the session this test set up.
    users->logout();
}

void TestStartup::trayQuitEndsLoopWithZero()
{
    Application app(*qApp);
    // The quit fires after exec has started; exec returning 0 shows that the tray quit ends the
    // loop normally.
    QTimer::singleShot(100, app.tray(), &TrayHandler::onQuitRequested);
    QCOMPARE(QApplication::exec(), 0);
    // Quitting also hides both windows.
    QVERIFY(!app.mainWindow()->isVisible());
    QVERIFY(!qobject_cast<QWindow *>(app.desktopLyricsWindow())->isVisible());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
