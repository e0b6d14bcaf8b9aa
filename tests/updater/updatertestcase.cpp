/*
 * Builds the fixture in two stages: once per program a fresh publisher key and an update server
 * whose address the service settings are reloaded to use, then per test a new temporary folder and
 * an updater trusting that key.
 */
#include "updatertestcase.h"

#include "core/servicesettings.h"
#include "updater/appupdater.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

UpdaterTestCase::UpdaterTestCase() = default;
UpdaterTestCase::~UpdaterTestCase() = default;

void UpdaterTestCase::startProgram()
{
    m_tmpBase = QDir::tempPath().toUtf8();
    m_publisher = TestSigningKey::generate();
    QVERIFY(!m_publisher.isNull());
    m_server = std::make_unique<UpdateServer>();
    qputenv("MIRELO_SERVICE_BASE", m_server->serviceBase().toUtf8());
    ServiceSettings::reload();
}

void UpdaterTestCase::startTest()
{
    // TMPDIR goes back to the saved system base first, so each test's folder is made there and not
    // inside the previous test's removed one.
    qputenv("TMPDIR", m_tmpBase);
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    qputenv("TMPDIR", m_temp->path().toUtf8());
    m_updater = std::make_unique<AppUpdater>(m_publisher.publicKey());
}

void UpdaterTestCase::endTest()
{
    m_updater.reset();
    m_temp.reset();
}

void UpdaterTestCase::cancelLeavesNothing(QSignalSpy &failed, const QString &path)
{
    m_updater->cancelDownload();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Operation canceled"));
    QVERIFY(!m_updater->downloading());
    QCOMPARE(m_updater->downloadProgress(), 0.0);
    QVERIFY(!QFile::exists(path));
}
