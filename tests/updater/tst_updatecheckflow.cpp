/*
 * Runs the complete program against a scripted local service and works its update dialog through
 * the window. Each test sets the service's reply before building Application, which loads the QML
 * window; the updater is fetched from the engine's context property, and the dialog and buttons
 * are found by object name. Checks are observed both from the service's request log and from what
 * the dialog shows. The installer served is a shell script that records its arguments to a file,
 * so the test can see how the program started it.
 */
#include "app/application.h"
#include "scriptedhttpserver.h"
#include "testsigningkey.h"
#include "testsupport.h"
#include "updater/appupdater.h"

#include <memory>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The whole program: the automatic check after start, the check from the left
// pane, and an installation that ends the program through its event loop.
class TestUpdateCheckFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void automaticCheckOpensOnlyWithUpdate_data();
    void automaticCheckOpensOnlyWithUpdate();
    void manualCheckAlwaysOpens();
    void manualCheckFailureIsShown_data();
    void manualCheckFailureIsShown();
    void installEndsEventLoop();

private:
    void startApplication();
    void serveCheck(const QString &version, const QString &url = {}, const QByteArray &md5 = {},
                    const QByteArray &signature = {});
    QObject *dialog() const;
    AppUpdater *updater() const;
    QQuickItem *item(const char *name) const;
    QString text(const char *name) const;
    void click(const char *name);

    std::unique_ptr<ScriptedHttpServer> m_service;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<Application> m_app;
    QElapsedTimer m_sinceStart;
};

void TestUpdateCheckFlow::initTestCase()
{
    // The media back end is chosen when the player creates its first media object.
    Application::prepareProcess();
    // Software rendering lets the window draw without a graphics device.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_service = std::make_unique<ScriptedHttpServer>();
    // One service is set up for all tests; init only resets it.
    m_service->useAsService();
}

void TestUpdateCheckFlow::init()
{
    m_service->reset();
    // Each test gets its own cache folder and temporary folder, so downloaded installers and
    // cached state never carry over.
    m_cache = TestSupport::useFreshCacheDir();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

void TestUpdateCheckFlow::cleanup()
{
    // The program is destroyed before the folders it may use are removed.
    m_app.reset();
    m_temp.reset();
    m_cache.reset();
}

void TestUpdateCheckFlow::startApplication()
{
    // TMPDIR is set before the program is built so its installer lands in this test's temporary
    // folder.
    qputenv("TMPDIR", m_temp->path().toUtf8());
    // The timer starts just before construction so the delay of the automatic check is measured
    // from start.
    m_sinceStart.start();
    m_app = std::make_unique<Application>(*qApp);
    // The program must stay in this process and have its window with the update dialog before a
    // test goes on.
    QVERIFY(!m_app->handedOver());
    QVERIFY(m_app->mainWindow());
    QVERIFY(dialog());
}

void TestUpdateCheckFlow::serveCheck(const QString &version, const QString &url,
                                     const QByteArray &md5, const QByteArray &signature)
{
    QJsonObject data;
    data.insert(QStringLiteral("latest_version"), version);
    data.insert(QStringLiteral("download_url"), url);
    data.insert(QStringLiteral("release_notes"), QStringLiteral("说明"));
    // md5 and signature are always present, as empty strings when not given.
    data.insert(QStringLiteral("md5"), QString::fromLatin1(md5));
    data.insert(QStringLiteral("signature"), QString::fromLatin1(signature));
    QJsonObject reply;
    // Only the data wrapper is sent, with no code field.
    reply.insert(QStringLiteral("data"), data);
    m_service->setReply(QStringLiteral("/api/app/checkupdate"),
                        ScriptedReply::json(QJsonDocument(reply).toJson()));
}

QObject *TestUpdateCheckFlow::dialog() const
{
    // Searches by object name among the window's QObject children.
    return m_app->mainWindow()->findChild<QObject *>(QStringLiteral("updateDialog"));
}

AppUpdater *TestUpdateCheckFlow::updater() const
{
    return m_app->engine()
        ->rootContext()
        ->contextProperty(QStringLiteral("appUpdater"))
        .value<AppUpdater *>();
}

QQuickItem *TestUpdateCheckFlow::item(const char *name) const
{
    return m_app->mainWindow()->findChild<QQuickItem *>(QString::fromLatin1(name));
}

QString TestUpdateCheckFlow::text(const char *name) const
{
    QQuickItem *found = item(name);
    // A missing item reads as an empty string, so a text comparison fails rather than crashing.
    return found ? found->property("text").toString() : QString();
}

void TestUpdateCheckFlow::click(const char *name)
{
    QQuickItem *target = item(name);
    // The item must exist and be visible; its centre is mapped to scene coordinates and clicked on
    // the window.
    QVERIFY(target && target->isVisible());
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_app->mainWindow(), Qt::LeftButton, {}, centre.toPoint());
}

void TestUpdateCheckFlow::automaticCheckOpensOnlyWithUpdate_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("opens");

    // A reply holding only a newer version is enough to open the dialog; the failure row sends a
    // body that is not JSON.
    QTest::addRow("newer version") << QByteArray(R"({"data":{"latest_version":"0.6.0"}})") << true;
    QTest::addRow("failed check") << QByteArray("<html>") << false;
}

void TestUpdateCheckFlow::automaticCheckOpensOnlyWithUpdate()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, opens);

    m_service->setReply(QStringLiteral("/api/app/checkupdate"), ScriptedReply::json(reply));
    startApplication();
    QSignalSpy checked(updater(), &AppUpdater::checkFinished);
    QSignalSpy failed(updater(), &AppUpdater::checkFailed);
    const QString path = QStringLiteral("/api/app/checkupdate");
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests(path).size(), 1, 10000);
    // The first request comes no sooner than about five seconds after start, so the automatic
    // check is delayed.
    QVERIFY2(m_sinceStart.elapsed() >= 4900, qPrintable(QString::number(m_sinceStart.elapsed())));
    const RecordedRequest request = m_service->requests(path).first();
    // The query holds exactly platform and current_version, in that order.
    QCOMPARE(request.queryKeys(),
             (QStringList { QStringLiteral("platform"), QStringLiteral("current_version") }));
    QCOMPARE(request.headers.value("user-agent"), QByteArray("MireloMusic/0.5.6"));

    if (opens) {
        QTRY_VERIFY(dialog()->property("opened").toBool());
        QCOMPARE(text("updateTitle"), QStringLiteral("发现新版本"));
        QCOMPARE(text("primaryButton"), QStringLiteral("立即更新"));
    } else {
        // A failed automatic check emits checkFailed and opens nothing.
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(checked.count(), 0);
        QVERIFY(!dialog()->property("visible").toBool());
    }
}

void TestUpdateCheckFlow::manualCheckAlwaysOpens()
{
    serveCheck(QStringLiteral("0.5.6"));
    startApplication();
    QSignalSpy checked(updater(), &AppUpdater::checkFinished);
    const QString path = QStringLiteral("/api/app/checkupdate");
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 10000);
    // The automatic check finds the current version, reports no update and leaves the dialog
    // closed.
    QCOMPARE(checked.first().first().toBool(), false);
    QVERIFY(!dialog()->property("visible").toBool());

    click("updateCheckButton");
    // The click sends a second request, and unlike the automatic check the manual one opens the
    // dialog even with no update.
    QTRY_COMPARE(m_service->requests(path).size(), 2);
    QTRY_VERIFY(dialog()->property("opened").toBool());
    QCOMPARE(text("updateTitle"), QStringLiteral("已是最新版本"));
    QCOMPARE(text("currentVersion"), QStringLiteral("v0.5.6"));
    QCOMPARE(text("releaseNotes"), QStringLiteral("说明"));
    QCOMPARE(text("primaryButton"), QStringLiteral("知道了"));
    // With no update only the primary button is shown, alongside the current version and notes.
    QVERIFY(!item("secondaryButton")->isVisible());
}

void TestUpdateCheckFlow::manualCheckFailureIsShown_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("error");

    QTest::addRow("not JSON") << ScriptedReply::json("<html>")
                              << QStringLiteral("Invalid response format");
    // A 503 yields an error text holding the status reason.
    QTest::addRow("HTTP error") << ScriptedReply::json("{}", 503)
                                << QStringLiteral("Service Unavailable");
}

void TestUpdateCheckFlow::manualCheckFailureIsShown()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, error);

    serveCheck(QStringLiteral("0.5.6"));
    startApplication();
    const QString path = QStringLiteral("/api/app/checkupdate");
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests(path).size(), 1, 10000);

    // The failing reply is set only after the automatic check was answered, so only the manual
    // check fails.
    m_service->setReply(path, reply);
    click("updateCheckButton");
    QTRY_VERIFY(dialog()->property("opened").toBool());
    QCOMPARE(text("updateTitle"), QStringLiteral("检查更新失败"));
    QVERIFY(item("errorText")->isVisible());
    QVERIFY2(text("errorText").contains(error), qPrintable(text("errorText")));
    // On failure the version column and second button are hidden and the error text is shown.
    QVERIFY(!item("currentVersionColumn")->isVisible());
    QVERIFY(!item("secondaryButton")->isVisible());
    QCOMPARE(text("primaryButton"), QStringLiteral("知道了"));
    click("primaryButton");
    QTRY_VERIFY(!dialog()->property("visible").toBool());

    // A check that answers afterwards shows its own result, not the failure.
    serveCheck(QStringLiteral("0.5.6"));
    click("updateCheckButton");
    QTRY_VERIFY(dialog()->property("opened").toBool());
    QCOMPARE(text("updateTitle"), QStringLiteral("已是最新版本"));
    // The error text of the earlier failure is hidden again.
    QVERIFY(!item("errorText")->isVisible());
}

void TestUpdateCheckFlow::installEndsEventLoop()
{
    // The program trusts the key it was built with.
    const TestSigningKey publisher = TestSigningKey::ofThisBuild();
    // Skipped when this build cannot sign with the key the program trusts, since no signature it
    // accepts could be made.
    if (publisher.isNull())
        QSKIP("Built with an outside update key, whose private half this build does not have");
    const QString record = QDir(m_temp->path()).filePath(QStringLiteral("installer-args.txt"));
    // The script writes its arguments to a .part file and renames it, so the record appears only
    // when complete and the read below never sees half of it.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8()
        + ".part' && mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n";
    ScriptedReply installer;
    installer.body = script;
    installer.contentType = "application/octet-stream";
    // Served under an .exe name; its md5 and signature below are taken over these same script
    // bytes.
    m_service->setReply(QStringLiteral("/files/setup.exe"), installer);
    serveCheck(QStringLiteral("0.6.0"), m_service->baseUrl() + QStringLiteral("/files/setup.exe"),
               QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex(),
               publisher.signBase64(script));
    startApplication();

    AppUpdater *const updater = this->updater();
    QVERIFY(updater);
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->property("opened").toBool(), 10000);
    QSignalSpy downloaded(updater, &AppUpdater::downloadFinished);
    click("primaryButton");
    // The click settles the window, so the download may end inside it.
    QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, 5000);
    // After the download the primary button switches to the install label.
    QCOMPARE(text("primaryButton"), QStringLiteral("立即安装"));

    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    click("primaryButton");
    // The second click starts the installer and asks the program to quit; exec runs the event loop
    // until that quit and returns 0.
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(aboutToQuit.count(), 1);
    QTRY_VERIFY(QFile::exists(record));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The installer receives these four switches, one per line as the script prints them.
    QCOMPARE(file.readAll(),
             QByteArray("/SILENT\n/CLOSEAPPLICATIONS\n/RESTARTAPPLICATIONS\n/NORESTART\n"));
}

// QTEST_MAIN creates a QApplication, which the windows need; Application is built on it through
// qApp.
QTEST_MAIN(TestUpdateCheckFlow)
#include "tst_updatecheckflow.moc"
