/*
 * Runs scripts/run.sh in a throwaway home on the offscreen platform, with a random marker variable
 * in its environment. It finds every process the script started by scanning /proc for that marker.
 * It waits for the player and the two services, stops either the player or the script with
 * SIGTERM, and expects the script to end normally with no marked process left. A scope guard kills
 * any marked survivor with SIGKILL so that a failure does not leave processes running after the
 * test.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <QUuid>

#include <csignal>

// scripts/run.sh with the built program and services: whichever way the run
// ends, no process it started is left behind.
class TestRunScript : public QObject
{
    Q_OBJECT

private slots:
    void nothingIsLeftBehind_data();
    void nothingIsLeftBehind();

private:
    // Processes (pid and name) whose environment holds `mark`.
    static QMap<qint64, QString> processesMarked(const QByteArray &mark);
};

QMap<qint64, QString> TestRunScript::processesMarked(const QByteArray &mark)
{
    QMap<qint64, QString> found;
    // Only numeric entries under /proc are processes; names such as self fail the toLongLong check
    // and are skipped.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        // environ is a NUL-separated list of NAME=value entries, so the mark must equal a whole
        // entry; processes that exit meanwhile or cannot be read are skipped.
        if (!environment.open(QIODevice::ReadOnly)
            || !environment.readAll().split('\0').contains(mark))
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        // comm holds the short process name with a trailing newline, hence trimmed; if comm cannot
        // be read, the pid is still listed with an empty name.
        found.insert(pid,
                     comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed())
                                                    : QString());
    }
    return found;
}

void TestRunScript::nothingIsLeftBehind_data()
{
    QTest::addColumn<bool>("stopScript");
    QTest::addRow("player quits") << false;
    QTest::addRow("script stopped") << true;
}

void TestRunScript::nothingIsLeftBehind()
{
    QFETCH(bool, stopScript);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A fresh UUID per run means processes from other rows or runs never match, while children
    // inherit the variable and so carry the mark.
    const QByteArray mark = "MIRELO_RUN_TEST=" + QUuid::createUuid().toByteArray(QUuid::Id128);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these keeps the script away from outside services and any real display.
    for (const char *name :
         { "MIRELO_SERVICE_BASE", "MIRELO_ROOM_SERVER", "DISPLAY", "WAYLAND_DISPLAY" })
        env.remove(QString::fromLatin1(name));
    const auto set = [&](const char *name, const QString &value) {
        env.insert(QString::fromLatin1(name), value);
    };
    set("MIRELO_RUN_TEST", QString::fromLatin1(mark.mid(mark.indexOf('=') + 1)));
    set("MIRELO_SKIP_BUILD", QStringLiteral("1"));
    set("MIRELO_BUILD_DIR", qEnvironmentVariable("MIRELO_BUILD_DIR"));
    set("MIRELO_DATA_DIR", home.filePath(QStringLiteral("service-data")));
    set("MIRELO_CACHE_DIR", home.filePath(QStringLiteral("cache")));
    set("HOME", home.path());
    set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
    set("TMPDIR", home.path());
    set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));

    QProcess script;
    script.setProcessEnvironment(env);
    // stderr passes through to the test output; stdout is not read.
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("bash"),
                 { qEnvironmentVariable("MIRELO_SOURCE_DIR") + QStringLiteral("/scripts/run.sh") });
    QVERIFY(script.waitForStarted());
    // Whatever the outcome, nothing of this run survives the test.
    const auto reap = qScopeGuard([&] {
        const QList<qint64> pids = processesMarked(mark).keys();
        for (const qint64 pid : pids)
            ::kill(pid_t(pid), SIGKILL);
    });

    // Up: the player, the music service and the room server.
    const auto running = [&](const QString &name) {
        const QMap<qint64, QString> marked = processesMarked(mark);
        // key(name, 0) gives the pid of a marked process with that name, or 0 when there is none.
        return marked.key(name, 0);
    };
    // Allows up to 240 s for a slow start, but stops waiting early if run.sh exits; the next check
    // then reports that exit.
    QTRY_VERIFY_WITH_TIMEOUT(
        running(QStringLiteral("mirelo")) != 0 || script.state() == QProcess::NotRunning, 240000);
    QVERIFY2(script.state() == QProcess::Running, "run.sh ended before the player started");
    QVERIFY(running(QStringLiteral("mirelo-service")) != 0);
    QVERIFY(running(QStringLiteral("mirelo-room")) != 0);

    // One row stops the player and expects the script to notice and clean up; the other signals
    // the script itself.
    const qint64 target = stopScript ? script.processId() : running(QStringLiteral("mirelo"));
    QCOMPARE(::kill(pid_t(target), SIGTERM), 0);
    QVERIFY(script.waitForFinished(30000));
    // NormalExit means the script handled SIGTERM and exited by itself rather than being ended by
    // the signal.
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);

    const QMap<qint64, QString> left = processesMarked(mark);
    // On failure, the names of the survivors show which process was left behind.
    QVERIFY2(left.isEmpty(), qPrintable(QStringList(left.values()).join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"
