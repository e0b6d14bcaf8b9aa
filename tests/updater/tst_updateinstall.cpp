/*
 * Runs the updater from check to started installer against the scripted server and, in one test, a
 * separate service process. checkAndDownload serves a signed installer, checks and downloads it.
 * Each test then alters the file or calls installUpdate, and watches downloadFailed and
 * installStarted. In the last test the installer is a shell script that records how it was
 * started. That test lets the updater end the event loops, so it has to run after all the others.
 */
#include "core/servicesettings.h"
#include "platform/installerlauncher.h"
#include "serviceprocess.h"
#include "updater/appupdater.h"
#include "updatertestcase.h"

#include <memory>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Check, download, verify and start an installer end to end: the "installer"
// is a shell script that records how it was started.
class TestUpdateInstall : public UpdaterTestCase
{
    Q_OBJECT

private slots:
    void installBeforeDownloadDoesNothing();
    void installerThatCannotStart();
    void removedInstallerIsNotStarted();
    void changedInstallerIsNotStarted();
    void signedByMusicService_data();
    void signedByMusicService();
    // Ends the test's event loops for good (QCoreApplication::exit): keep it last.
    void fullUpdateStartsInstallerAndQuits();

private:
    void checkAndDownload(const QByteArray &installer);
};

// Serves a fixed 0.6.0 offer on the plain route with the md5 and publisher signature of installer,
// then checks and downloads it. An update must be reported and the download must finish within 5
// s.
void TestUpdateInstall::checkAndDownload(const QByteArray &installer)
{
    m_server->setInstaller(installer);
    QJsonObject data;
    data.insert(QStringLiteral("latest_version"), QStringLiteral("0.6.0"));
    data.insert(QStringLiteral("download_url"), m_server->fileUrl("files"));
    data.insert(QStringLiteral("release_notes"), QStringLiteral("新版本"));
    data.insert(
        QStringLiteral("md5"),
        QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex()));
    data.insert(QStringLiteral("signature"), signatureOf(installer));
    QJsonObject reply;
    reply.insert(QStringLiteral("data"), data);
    m_server->setCheckBody(QJsonDocument(reply).toJson());

    QSignalSpy checked(m_updater.get(), &AppUpdater::checkFinished);
    m_updater->checkForUpdate();
    QVERIFY(checked.wait(5000));
    // The first argument of checkFinished is whether an update is available.
    QCOMPARE(checked.at(0).at(0).toBool(), true);

    QSignalSpy downloaded(m_updater.get(), &AppUpdater::downloadFinished);
    m_updater->downloadUpdate();
    QVERIFY(downloaded.wait(5000));
}

void TestUpdateInstall::installBeforeDownloadDoesNothing()
{
    // With nothing downloaded, installUpdate neither fails nor starts: both counts stay at zero.
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy started(m_updater.get(), &AppUpdater::installStarted);
    m_updater->installUpdate();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(started.count(), 0);
}

void TestUpdateInstall::installerThatCannotStart()
{
    // Verified, but neither a program nor a script.
    checkAndDownload(QByteArray(4096, '\x01'));
    // The file was downloaded and verified, so the failure comes only from starting it, and it is
    // reported through downloadFailed.
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy started(m_updater.get(), &AppUpdater::installStarted);
    m_updater->installUpdate();
    QCOMPARE(started.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Failed to start installer"));
}

void TestUpdateInstall::removedInstallerIsNotStarted()
{
    checkAndDownload(QByteArrayLiteral("#!/bin/sh\nexit 0\n"));
    // Deleting the verified file after the download shows that installUpdate looks for it again
    // before starting.
    QVERIFY(QFile::remove(m_updater->installerPath()));
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy started(m_updater.get(), &AppUpdater::installStarted);
    m_updater->installUpdate();
    QCOMPARE(started.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Installer file not found"));
}

void TestUpdateInstall::changedInstallerIsNotStarted()
{
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    checkAndDownload(script);
    // The same length, so only the signature can tell.
    {
        // installUpdate checks the signature again at install time. The rewritten file fails that
        // check and is deleted.
        QFile file(m_updater->installerPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(script.size(), '\x01'));
    }
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy started(m_updater.get(), &AppUpdater::installStarted);
    m_updater->installUpdate();
    QCOMPARE(started.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("更新包签名无效，已取消安装"));
    QVERIFY(!QFile::exists(m_updater->installerPath()));
}

void TestUpdateInstall::signedByMusicService_data()
{
    // signer picks the key the service signs with: the publisher's, a freshly made one, or none.
    QTest::addColumn<QString>("signer");
    QTest::addColumn<bool>("passes");
    QTest::addRow("the publisher's key") << "publisher" << true;
    QTest::addRow("another key") << "stranger" << false;
    // The updater then asks for "<download address>.sig", which is not there.
    QTest::addRow("no key") << "" << false;
}

void TestUpdateInstall::signedByMusicService()
{
    QFETCH(QString, signer);
    QFETCH(bool, passes);

    // The service is told to offer this script as version 0.6.1 with the given notes.
    const QString script = QDir(m_temp->path()).filePath(QStringLiteral("offered-setup.sh"));
    const QByteArray content = "#!/bin/sh\nexit 0\n";
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList arguments { QStringLiteral("--update-version"), QStringLiteral("0.6.1"),
                            QStringLiteral("--update-file"),    script,
                            QStringLiteral("--update-notes"),   QStringLiteral("修复播放问题") };
    if (!signer.isEmpty()) {
        const QString keyFile = QDir(m_temp->path()).filePath(QStringLiteral("update-key.pem"));
        const TestSigningKey key
            = signer == QLatin1String("publisher") ? m_publisher : TestSigningKey::generate();
        // The private key is written for the service to read. With an empty signer no key is
        // passed, so the service signs nothing.
        QVERIFY(key.writePrivateKey(keyFile));
        arguments << QStringLiteral("--update-key") << keyFile;
    }
    ServiceProcess service(arguments);
    // errorString explains a failed start in the test message.
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    // The updater is built while the service base points at the external service, then the base
    // goes back to the scripted server. The check below still reaching 0.6.1 shows that the
    // updater keeps the base it saw when constructed. Restoring the base keeps the other tests on
    // the scripted server.
    qputenv("MIRELO_SERVICE_BASE", service.baseUrl().toUtf8());
    ServiceSettings::reload();
    AppUpdater updater(m_publisher.publicKey());
    qputenv("MIRELO_SERVICE_BASE", m_server->serviceBase().toUtf8());
    ServiceSettings::reload();

    QSignalSpy checked(&updater, &AppUpdater::checkFinished);
    updater.checkForUpdate();
    QVERIFY(checked.wait(5000));
    // The offer comes from the service, not from the scripted server.
    QCOMPARE(checked.at(0).at(0).toBool(), true);
    QCOMPARE(updater.latestVersion(), QStringLiteral("0.6.1"));
    QCOMPARE(updater.releaseNotes(), QStringLiteral("修复播放问题"));

    QSignalSpy downloaded(&updater, &AppUpdater::downloadFinished);
    QSignalSpy failed(&updater, &AppUpdater::downloadFailed);
    updater.downloadUpdate();
    // Exactly one of the two signals ends the download, so waiting on their sum covers both
    // outcomes.
    QTRY_COMPARE_WITH_TIMEOUT(downloaded.count() + failed.count(), 1, 10000);
    QCOMPARE(downloaded.count(), passes ? 1 : 0);
    if (!passes) {
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("更新包签名无效，已取消安装"));
        QVERIFY(!QFile::exists(updater.installerPath()));
        return;
    }
    // A passing download keeps the offered bytes unchanged.
    QFile file(updater.installerPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestUpdateInstall::fullUpdateStartsInstallerAndQuits()
{
    // The script writes its $0 and arguments, one per line, to a .part file and then renames it,
    // so the test never reads a half-written record.
    const QString record = QDir(m_temp->path()).filePath(QStringLiteral("installer-args.txt"));
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.toUtf8()
        + ".part' && mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n";
    checkAndDownload(script);

    const QString path = m_updater->installerPath();
    // The installer is saved in the temporary directory under a name built from the offered
    // version 0.6.0.
    QCOMPARE(path, QDir(m_temp->path()).filePath(QStringLiteral("MireloMusic_0.6.0_setup.exe")));

    QSignalSpy started(m_updater.get(), &AppUpdater::installStarted);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QEventLoop loop;
    // If the updater never quits, this timer ends the loop with 99 after 5 s, which the check
    // below rejects.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
    QElapsedTimer clock;
    clock.start();
    // installStarted fires within installUpdate. The quit comes later.
    m_updater->installUpdate();
    QCOMPARE(started.count(), 1);
    QCOMPARE(failed.count(), 0);

    // The program quits through the application's own exit, after the delay.
    const int code = loop.exec();
    // A code of 0 means the updater's quit ended the loop. The elapsed time must reach the quit
    // delay less 20 ms of timer slack: with a delay of 1000 ms, anything from 980 ms passes.
    QCOMPARE(code, 0);
    QVERIFY2(clock.elapsed() >= AppUpdater::quitDelayMs - 20,
             qPrintable(QString::number(clock.elapsed())));

    // The script runs in its own process and may finish after the loop has ended, so the record is
    // polled.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines
        = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line is $0, the installer path itself. The rest are the silent arguments in order,
    // which are pinned to their exact list below.
    QCOMPARE(lines, QStringList { path } + InstallerLauncher::silentArguments());
    QCOMPARE(
        InstallerLauncher::silentArguments(),
        (QStringList { QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                       QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NORESTART") }));

    // The installer must be executable by its owner and neither readable, writable nor executable
    // by group or others.
    const QFile::Permissions permissions = QFileInfo(path).permissions();
    QVERIFY(permissions & QFile::ExeOwner);
    QVERIFY(!(permissions
              & (QFile::ExeGroup | QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther
                 | QFile::ReadGroup | QFile::ReadOther)));
}

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
