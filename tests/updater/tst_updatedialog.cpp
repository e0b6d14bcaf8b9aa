/*
 * Drives the QML update dialog through the base case's updater against its scripted server, and
 * checks what the dialog shows and which state it reaches. Each test runs three steps in order.
 * First, serve scripts the check reply. Next, createWindow builds a fresh engine and host window.
 * Then checkAndOpen runs the check and opens the dialog. Only after that can item, text, shown and
 * click find controls by objectName. cleanup tears the window and engine down after every test, so
 * no QML object carries over from one test to the next.
 */
#include "app/application.h"
#include "app/shapedimageprovider.h"
#include "core/servicesettings.h"
#include "updater/appupdater.h"
#include "updatertestcase.h"

#include <memory>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The update dialog driven by the real updater against a scripted service.
class TestUpdateDialog : public UpdaterTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void openedWithoutUpdate();
    void emptyNotesHideTheirBox();
    void downloadThenFailedInstallOffersRetry();
    void cancelClosesAndReturnsToIdle();
    void escapeClosesWithoutStoppingDownload();
    void laterCloses();
    void noDownloadAddressShowsFailure();
    void foreignSignatureIsShownAndNothingKept();

private:
    void createWindow();
    // Signed by the publisher unless another signer is given.
    void serve(const QString &version, const QString &url, const QByteArray &installer,
               const QString &notes = QStringLiteral("修复若干问题"),
               const TestSigningKey *signer = nullptr);
    void checkAndOpen();
    QQuickItem *item(const char *name) const;
    QString text(const char *name) const;
    bool shown(const char *name) const;
    void click(const char *name);
    bool isOpen() const;

    // Owned per test. m_root was created by m_engine, so cleanup releases it first.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Both point into m_root and are not owned. They are left dangling once m_root is reset, hence
    // they are cleared in cleanup.
    QQuickWindow *m_window = nullptr;
    QObject *m_dialog = nullptr;
};

void TestUpdateDialog::initTestCase()
{
    // Software rendering lets windows be exposed on machines without a GPU. It must be chosen
    // before the first QQuickWindow exists, hence it is set in initTestCase.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    startProgram();
}

void TestUpdateDialog::cleanup()
{
    // The root objects go before the engine that created them, and the raw pointers into them are
    // cleared, before the base case's endTest runs.
    m_root.reset();
    m_engine.reset();
    m_window = nullptr;
    m_dialog = nullptr;
    endTest();
}

void TestUpdateDialog::createWindow()
{
    // A new engine per test keeps QML objects and context properties from one test out of the
    // next.
    m_engine = std::make_unique<QQmlEngine>();
    installShapedImageProviders(m_engine.get(), nullptr);
    Controllers controllers;
    controllers.updater = m_updater.get();
    // Only the updater is set in the controllers. The host below binds the dialog's updater to
    // appUpdater, which publish has to provide.
    Application::publish(m_engine->rootContext(), controllers);
    QQmlComponent component(m_engine.get());
    // The fixed window size keeps the dialog's layout, and so the points click computes, the same
    // in every run.
    component.setData(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import MireloUi
        ApplicationWindow {
            width: 1057
            height: 752
            visible: true
            UpdateDialog {
                objectName: "updateDialog"
                updater: appUpdater
            }
        })")
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/tests/UpdateDialogHost.qml")));
    m_root.reset(component.create());
    // On failure the QML errors become the test message. Like every QVERIFY in a helper, it
    // returns from createWindow only.
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_window = qobject_cast<QQuickWindow *>(m_root.get());
    QVERIFY(m_window);
    // Mouse and key events are only delivered reliably once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // findChild searches recursively, so the dialog is found by objectName wherever it sits below
    // the window.
    m_dialog = m_root->findChild<QObject *>(QStringLiteral("updateDialog"));
    QVERIFY(m_dialog);
}

void TestUpdateDialog::serve(const QString &version, const QString &url,
                             const QByteArray &installer, const QString &notes,
                             const TestSigningKey *signer)
{
    // The md5 and signature below are computed over these same bytes, so a download of them passes
    // both checks.
    m_server->setInstaller(installer);
    QJsonObject data;
    data.insert(QStringLiteral("latest_version"), version);
    data.insert(QStringLiteral("download_url"), url);
    data.insert(QStringLiteral("release_notes"), notes);
    // The digest goes out as lowercase hex, 32 characters for any input, including the empty
    // installer of the no-update tests.
    data.insert(
        QStringLiteral("md5"),
        QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex()));
    data.insert(QStringLiteral("signature"),
                signer ? QString::fromLatin1(signer->signBase64(installer))
                       : signatureOf(installer));
    // The check reply wraps the fields in a data object, as in {"data": {"latest_version": ...,
    // "download_url": ...}}.
    QJsonObject reply;
    reply.insert(QStringLiteral("data"), data);
    m_server->setCheckBody(QJsonDocument(reply).toJson());
}

// Checks and opens the dialog with the result, as the main window does.
void TestUpdateDialog::checkAndOpen()
{
    // The spy exists before the check starts, so even a fast reply is counted. Its first argument
    // is whether an update is available.
    QSignalSpy checked(m_updater.get(), &AppUpdater::checkFinished);
    m_updater->checkForUpdate();
    QVERIFY(checked.wait(5000));
    // setProperty returns false for a name the dialog does not declare, so these checks catch a
    // renamed hasUpdate or state_. state_ is forced to idle so each opening starts from the offer.
    QVERIFY(m_dialog->setProperty("hasUpdate", checked.at(0).at(0)));
    QVERIFY(m_dialog->setProperty("state_", QStringLiteral("idle")));
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "open"));
    // opened only turns true once the popup has finished opening, so it is polled rather than read
    // once.
    QTRY_VERIFY(m_dialog->property("opened").toBool());
}

QQuickItem *TestUpdateDialog::item(const char *name) const
{
    // Searches the whole tree under m_root by objectName. Returns null when no such item exists.
    return m_root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

QString TestUpdateDialog::text(const char *name) const
{
    QQuickItem *found = item(name);
    // A missing item yields a marker naming it, so a failed QCOMPARE shows which objectName was
    // not found instead of an empty string.
    return found ? found->property("text").toString()
                 : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

bool TestUpdateDialog::shown(const char *name) const
{
    QQuickItem *found = item(name);
    // isVisible is the effective visibility, so an item under a hidden parent counts as not shown,
    // as does a missing item.
    return found && found->isVisible();
}

void TestUpdateDialog::click(const char *name)
{
    QQuickItem *target = item(name);
    // A hidden target would let the click hit whatever lies at that point, so visibility is
    // required. A failure here returns from click only.
    QVERIFY(target && target->isVisible());
    // The item's centre is mapped into window coordinates: a 120 by 40 button at scene position
    // (500, 600) is clicked at (560, 620).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

bool TestUpdateDialog::isOpen() const
{
    // Reads visible rather than opened, so a dialog that is still closing counts as open. That is
    // why tests poll after each close.
    return m_dialog->property("visible").toBool();
}

void TestUpdateDialog::openedWithoutUpdate()
{
    // The served version equals the running one, shown as v0.5.6, so the check reports no update.
    // Notes containing markup must come through unchanged.
    serve(QStringLiteral("0.5.6"), QString(), {}, QStringLiteral("当前版本说明 <b>粗体</b>"));
    createWindow();
    checkAndOpen();
    QCOMPARE(text("updateTitle"), QStringLiteral("已是最新版本"));
    QCOMPARE(text("currentVersion"), QStringLiteral("v0.5.6"));
    QVERIFY(shown("currentVersionColumn"));
    // With no update there is no version change to show. The dialog shows the current version
    // column and a single button that closes it.
    QVERIFY(!shown("versionRow"));
    QCOMPARE(text("releaseNotes"), QStringLiteral("当前版本说明 <b>粗体</b>"));
    QVERIFY(!shown("secondaryButton"));
    QCOMPARE(text("primaryButton"), QStringLiteral("知道了"));
    click("primaryButton");
    QTRY_VERIFY(!isOpen());
}

void TestUpdateDialog::emptyNotesHideTheirBox()
{
    // Notes made only of whitespace count as empty.
    serve(QStringLiteral("0.5.6"), QString(), {}, QStringLiteral("  "));
    createWindow();
    checkAndOpen();
    QCOMPARE(text("updateTitle"), QStringLiteral("已是最新版本"));
    QVERIFY(!shown("releaseNotesBox"));
    // A dialog told of an update to the version it runs shows no change of version.
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "showCheckResult", Q_ARG(QVariant, true)));
    QVERIFY(!shown("versionRow"));
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "close"));
    QTRY_VERIFY(!isOpen());
}

void TestUpdateDialog::downloadThenFailedInstallOffersRetry()
{
    // Verified, but not a program: starting it fails.
    serve(QStringLiteral("0.6.0"), m_server->fileUrl("slow"), QByteArray(64 * 1024, '\x01'));
    createWindow();
    checkAndOpen();

    // A newer version, 0.6.0, turns the dialog into an offer: the version row and two buttons
    // appear, with no progress and no error yet.
    QCOMPARE(text("updateTitle"), QStringLiteral("发现新版本"));
    QVERIFY(shown("versionRow"));
    QCOMPARE(text("latestVersion"), QStringLiteral("0.6.0"));
    QCOMPARE(text("secondaryButton"), QStringLiteral("稍后再说"));
    QCOMPARE(text("primaryButton"), QStringLiteral("立即更新"));
    QVERIFY(!shown("progressColumn"));
    QVERIFY(!shown("errorText"));

    // Spying before the click catches a download that ends while the checks below still run.
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    click("primaryButton");
    // The state changes within the click itself, so it is read without waiting.
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("downloading"));
    QCOMPARE(text("primaryButton"), QStringLiteral("下载中..."));
    QCOMPARE(text("secondaryButton"), QStringLiteral("取消"));
    QVERIFY(shown("progressColumn"));
    QTRY_VERIFY(m_updater->downloadProgress() > 0.0);
    // The percentage is the progress times 100, rounded: 0.374 shows as 37%. It is polled because
    // progress may move between the two reads.
    QTRY_COMPARE(text("progressText"),
                 QStringLiteral("%1%").arg(qRound(m_updater->downloadProgress() * 100)));
    click("primaryButton"); // ignored while downloading
    // The click settles the window, so the download may end inside it.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);

    // After the download the primary button offers installing, and the progress column is hidden
    // again.
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("downloaded"));
    QCOMPARE(text("primaryButton"), QStringLiteral("立即安装"));
    QVERIFY(!shown("progressColumn"));
    // The bytes pass the md5 and signature checks but cannot be started. The dialog therefore
    // stays open in the error state, showing the updater's message and a retry button.
    click("primaryButton");
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("error"));
    QVERIFY(shown("errorText"));
    QCOMPARE(text("errorText"), QStringLiteral("Failed to start installer"));
    QCOMPARE(text("primaryButton"), QStringLiteral("重试下载"));
    QVERIFY(isOpen());

    // Retry starts a new download at once instead of going back to the offer.
    click("primaryButton");
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("downloading"));
    QVERIFY(m_updater->downloading());
}

void TestUpdateDialog::cancelClosesAndReturnsToIdle()
{
    // 400 KiB over the slow route keeps the download running long enough to cancel it midway.
    serve(QStringLiteral("0.6.0"), m_server->fileUrl("slow"), QByteArray(400 * 1024, 'x'));
    createWindow();
    checkAndOpen();
    click("primaryButton");
    const QString path = m_updater->installerPath();
    // Waiting until the partial file holds bytes puts the cancel in the middle of the download
    // rather than before it starts.
    QTRY_VERIFY(QFileInfo(path).size() > 0);

    // While downloading, the secondary button cancels. It returns to idle, keeps the updater's
    // cancel message in errorMsg, closes the dialog and removes the partial installer.
    click("secondaryButton");
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("idle"));
    QCOMPARE(m_dialog->property("errorMsg").toString(), QStringLiteral("Operation canceled"));
    QTRY_VERIFY(!isOpen());
    QVERIFY(!m_updater->downloading());
    QVERIFY(!QFile::exists(path));
}

void TestUpdateDialog::escapeClosesWithoutStoppingDownload()
{
    serve(QStringLiteral("0.6.0"), m_server->fileUrl("slow"), QByteArray(100 * 1024, 'y'));
    createWindow();
    checkAndOpen();
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    // downloading is already true right after the click.
    click("primaryButton");
    QVERIFY(m_updater->downloading());

    // Escape only closes the dialog. The download keeps running, and its end still moves the
    // closed dialog to downloaded.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!isOpen());
    QVERIFY(m_updater->downloading());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("downloaded"));

    // The next opening starts over.
    checkAndOpen();
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("idle"));
    QCOMPARE(text("primaryButton"), QStringLiteral("立即更新"));
}

void TestUpdateDialog::laterCloses()
{
    serve(QStringLiteral("0.6.0"), m_server->fileUrl("files"), QByteArray(16, 'z'));
    createWindow();
    checkAndOpen();
    // Closing this way starts no download, which is why the updater has no installer path.
    click("secondaryButton");
    QTRY_VERIFY(!isOpen());
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("idle"));
    QVERIFY(m_updater->installerPath().isEmpty());
}

void TestUpdateDialog::noDownloadAddressShowsFailure()
{
    // An update with an empty download address. The failure appears in place of a download, and
    // the secondary button then closes the dialog back to idle.
    serve(QStringLiteral("0.6.0"), QString(), {});
    createWindow();
    checkAndOpen();
    click("primaryButton");
    QTRY_COMPARE(text("primaryButton"), QStringLiteral("重试下载"));
    QVERIFY(shown("errorText"));
    QCOMPARE(text("errorText"), QStringLiteral("No download address"));
    QVERIFY(!shown("progressColumn"));
    QVERIFY(!m_updater->downloading());
    click("secondaryButton");
    QTRY_VERIFY(!isOpen());
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("idle"));
}

void TestUpdateDialog::foreignSignatureIsShownAndNothingKept()
{
    // A fresh key that is not the publisher's signs the installer, so the bytes match their md5
    // but not the publisher's key.
    const TestSigningKey stranger = TestSigningKey::generate();
    serve(QStringLiteral("0.6.0"), m_server->fileUrl("files"), QByteArray(32 * 1024, 'w'),
          QStringLiteral("修复若干问题"), &stranger);
    createWindow();
    checkAndOpen();
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    click("primaryButton");
    // The rejection only comes after the whole download, hence the longer timeout.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QCOMPARE(m_dialog->property("state_").toString(), QStringLiteral("error"));
    QVERIFY(shown("errorText"));
    QCOMPARE(text("errorText"), QStringLiteral("更新包签名无效，已取消安装"));
    QCOMPARE(text("primaryButton"), QStringLiteral("重试下载"));
    // The rejected installer is not left on disk.
    QVERIFY(!QFile::exists(m_updater->installerPath()));
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
