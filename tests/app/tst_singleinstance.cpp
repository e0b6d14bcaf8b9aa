/*
 * Tests SingleApplication, which finds a running instance through a lock file and a local server.
 * Each child process gets programEnvironment, so it shares this process's temp folder. Three
 * behaviours are checked. A second start must exit with code 0 after making the first instance's
 * window visible. A lock left by a killed process must not block a new start. An instance using
 * another user's name must be ignored.
 */
#include "app/singleapplication.h"

#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QWindow>

#include <unistd.h>

// Runs the real program as a second process against an instance held by this
// test, with the lock file and the local socket in a private temp folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondStartWakesFirstAndExits();
    void staleLockOfKilledProcessIsTakenOver();
    void anotherUsersInstanceDoesNotCount_data();
    void anotherUsersInstanceDoesNotCount();

private:
    QProcessEnvironment programEnvironment() const;

    QTemporaryDir m_tmp;
    QTemporaryDir m_cache;
};

void TestSingleInstance::initTestCase()
{
    // Set before any SingleApplication exists, so the temp location in this process matches the
    // children's.
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", m_tmp.path().toUtf8());
}

QProcessEnvironment TestSingleInstance::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    // A private cache folder keeps the child's files out of the user's.
    env.insert(QStringLiteral("MIRELO_CACHE_DIR"), m_cache.path());
    // The offscreen platform lets the child start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A loopback service base keeps the child's requests on this machine.
    env.insert(QStringLiteral("MIRELO_SERVICE_BASE"), QStringLiteral("http://127.0.0.1:9/api"));
    return env;
}

void TestSingleInstance::secondStartWakesFirstAndExits()
{
    SingleApplication first(QStringLiteral("MireloMusic"));
    QVERIFY(!first.isRunning());
    QWindow window;
    // Gives the instance a window to show when a second start reaches it; until then it stays
    // hidden.
    first.setWindow(&window);
    QVERIFY(!window.isVisible());

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(QStringLiteral(MIRELO_BINARY));
    QVERIFY(second.waitForStarted());
    // A second instance must hand over and quit on its own, so the test waits for it to exit.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // QTRY_VERIFY spins the event loop, letting this instance receive the second start and show
    // the window.
    QTRY_VERIFY(window.isVisible());
}

void TestSingleInstance::staleLockOfKilledProcessIsTakenOver()
{
    QProcess crashed;
    crashed.setProcessEnvironment(programEnvironment());
    crashed.start(QStringLiteral(MIRELO_BINARY));
    QVERIFY(crashed.waitForStarted());
    const QString lockPath = SingleApplication::lockFilePath(QStringLiteral("MireloMusic"));
    // The lock file appearing marks that the child has started and taken the lock.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 10000);
    {
        SingleApplication probe(QStringLiteral("MireloMusic"));
        QVERIFY2(probe.isRunning(), "the live program must hold the lock");
    }
    // A killed process cannot clean up, so its lock file is left behind.
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    QVERIFY(QFile::exists(lockPath));

    SingleApplication next(QStringLiteral("MireloMusic"));
    // A lock whose owner no longer runs is treated as free.
    QVERIFY(!next.isRunning());
}

void TestSingleInstance::anotherUsersInstanceDoesNotCount_data()
{
    QTest::addColumn<QString>("name");
    // The name every user's program shared, and the name of another user.
    QTest::addRow("shared name") << QStringLiteral("MireloMusic");
    // getuid() + 1 is simply a user id other than this process's.
    QTest::addRow("another user") << QStringLiteral("MireloMusic-u%1").arg(::getuid() + 1);
}

void TestSingleInstance::anotherUsersInstanceDoesNotCount()
{
    QFETCH(QString, name);
    // What another user's instance holds in a temp folder both can reach.
    QLockFile othersLock(QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                         + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // tryLock(0) fails at once instead of waiting if the lock is taken.
    QVERIFY(othersLock.tryLock(0));
    QLocalServer othersServer;
    QVERIFY(othersServer.listen(name));

    SingleApplication mine(QStringLiteral("MireloMusic"));
    QVERIFY(!mine.isRunning());
    // This user's server name must differ from the one taken here.
    QVERIFY(SingleApplication::serverName(QStringLiteral("MireloMusic")) != name);
    QWindow window;
    mine.setWindow(&window);

    // A second start of this user reaches this user's instance only.
    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(QStringLiteral(MIRELO_BINARY));
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(window.isVisible());
    // The other server getting no connection proves that the second start reached only this user's
    // instance.
    QVERIFY(!othersServer.hasPendingConnections());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
