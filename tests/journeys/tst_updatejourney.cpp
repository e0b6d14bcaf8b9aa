#include "programdriver.h"
#include "serviceprocess.h"
#include "testsigningkey.h"

#include <memory>
#include <QtTest>

// The service offers a newer version; the update dialog downloads it,
// verifies its digest and its signature and starts the installer (a script
// that records how it was started), and the program quits. The service signs
// with the key the program was built to trust, or with a stranger's key.
class TestUpdateJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updateDownloadsVerifiesInstallsAndQuits();

private:
    std::unique_ptr<ServiceProcess> m_service;
    QTemporaryDir m_files;
};

void TestUpdateJourney::initTestCase()
{
    if (TestSigningKey::pathOfThisBuild().isEmpty())
        QSKIP("Built with an outside update key, whose private half this build does not have");
    m_service = std::make_unique<ServiceProcess>(QStringList { QStringLiteral("--quiet"),
                                                               QStringLiteral("--update-key"),
                                                               TestSigningKey::pathOfThisBuild() });
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
}

void TestUpdateJourney::updateDownloadsVerifiesInstallsAndQuits()
{
    const QString marker = m_files.filePath(QStringLiteral("installer-ran.txt"));
    // Padding makes the download take a moment, as a real installer's would.
    const QByteArray installer = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + marker.toUtf8()
        + ".part' && mv '" + marker.toUtf8() + ".part' '" + marker.toUtf8() + "'\nexit 0\n#"
        + QByteArray(400000, 'x') + '\n';
    const QString installerFile = m_files.filePath(QStringLiteral("setup.sh"));
    {
        QFile file(installerFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(installer);
    }
    const QString strangerKey = m_files.filePath(QStringLiteral("stranger.pem"));
    QVERIFY(TestSigningKey::generate().writePrivateKey(strangerKey));
    QVERIFY(m_service->setUpdate(QStringLiteral("9.1.0"), installerFile,
                                 QStringLiteral("修复了播放问题"), strangerKey));

    ProgramDriver d;
    d.setServiceBase(m_service->baseUrl());
    JOURNEY_VERIFY(d, d.start());
    const QString path = QDir(d.tempDir()).filePath(QStringLiteral("MireloMusic_9.1.0_setup.exe"));

    // The dialog announces the new version with its notes.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("updateCheckButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("updateDialog")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("latestVersion"), QStringLiteral("text"),
                             QStringLiteral("9.1.0")));
    QCOMPARE(d.value(QStringLiteral("updateTitle"), QStringLiteral("text")).toString(),
             QStringLiteral("发现新版本"));
    QCOMPARE(d.value(QStringLiteral("releaseNotes"), QStringLiteral("text")).toString(),
             QStringLiteral("修复了播放问题"));
    QCOMPARE(d.value(QStringLiteral("primaryButton"), QStringLiteral("text")).toString(),
             QStringLiteral("立即更新"));

    // Signed by a stranger: refused, and nothing is kept.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("primaryButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("errorText")));
    QCOMPARE(d.value(QStringLiteral("errorText"), QStringLiteral("text")).toString(),
             QStringLiteral("更新包签名无效，已取消安装"));
    QCOMPARE(d.value(QStringLiteral("primaryButton"), QStringLiteral("text")).toString(),
             QStringLiteral("重试下载"));
    QVERIFY(!QFile::exists(path));

    // The publisher's signature; the dialog is opened again by a new check.
    QVERIFY(m_service->setUpdate(QStringLiteral("9.1.0"), installerFile,
                                 QStringLiteral("修复了播放问题")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("secondaryButton")));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("updateDialog"), QStringLiteral("visible"), false));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("updateCheckButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("updateDialog")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("primaryButton"), QStringLiteral("text"),
                             QStringLiteral("立即更新")));

    // A download cut short (it looks complete, without a length) fails its
    // check: the dialog says so, offers a retry and nothing is started.
    QVERIFY(
        m_service->setFaults({ { "stream-no-length", "1" }, { "stream-cut-after", "100000" } }));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("primaryButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("errorText")));
    QVERIFY(!d.value(QStringLiteral("errorText"), QStringLiteral("text")).toString().isEmpty());
    QCOMPARE(d.value(QStringLiteral("primaryButton"), QStringLiteral("text")).toString(),
             QStringLiteral("重试下载"));
    QVERIFY(!QFile::exists(path));

    // The retry downloads it whole, with progress; then install.
    QVERIFY(m_service->resetFaults());
    QVERIFY(m_service->setFaults({ { "stream-rate", "400000" } }));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("primaryButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("progressText")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("primaryButton"), QStringLiteral("text"),
                             QStringLiteral("立即安装"), 15000));
    QCOMPARE(d.value(QStringLiteral("progressText"), QStringLiteral("text")).toString(),
             QStringLiteral("100%"));
    QFile downloaded(path);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), installer);
    QVERIFY(!QFile::exists(marker));

    JOURNEY_VERIFY(d, d.click(QStringLiteral("primaryButton")));
    QVERIFY2(d.waitForExit(10000), "the program did not quit after starting the installer");
    QCOMPARE(d.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    QFile record(marker);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QStringList lines
        = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), path);
    QVERIFY(lines.contains(QStringLiteral("/SILENT")));
}

QTEST_GUILESS_MAIN(TestUpdateJourney)
#include "tst_updatejourney.moc"
