/*
 * Lets one test binary act as parent and child. Without the mode variable, exec restarts the
 * binary with the same arguments in each requested mode and adds up the exit codes; with it set,
 * exec runs the test object directly. Each child gets a throwaway home and XDG folders; the
 * present mode goes through a keyring script, the absent mode points the session bus at a socket
 * that does not exist.
 */
#include "secretstoremodes.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace SecretStoreModes {

namespace {

const char *modeVariable = "MIRELO_TEST_SECRET_STORE";

int runChild(Mode mode, const QStringList &arguments)
{
    // The temporary home outlives the child, since waitForFinished blocks within this scope.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(modeVariable),
               mode == Mode::Present ? QStringLiteral("present") : QStringLiteral("absent"));
    // Settings and keyrings of the child live in its own folders.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // A keyring daemon finds its peers through the runtime folder: keep runs apart.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The XDG base directory rules require the runtime folder to be accessible by its owner only.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    QString program = QCoreApplication::applicationFilePath();
    QStringList childArguments = arguments;
    if (mode == Mode::Present) {
        QString source = TestSupport::sourceDir();
        // Falls back to the path compiled in as MIRELO_TEST_SOURCE_DIR.
        if (source.isEmpty())
            source = QStringLiteral(MIRELO_TEST_SOURCE_DIR);
        // The test binary's path becomes the script's first argument, before the original ones.
        childArguments.prepend(program);
        program = source + QStringLiteral("/scripts/with-keyring.sh");
    } else {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    }

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, childArguments);
    // A crash or failed start counts as one failure; otherwise the child's exit code, QTest's
    // count of failed tests, is returned.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        qWarning("%s: the %s run did not finish normally", qPrintable(program),
                 mode == Mode::Present ? "keyring" : "no-keyring");
        return 1;
    }
    return child.exitCode();
}

} // namespace

Mode current()
{
    return qEnvironmentVariable(modeVariable) == QLatin1String("present") ? Mode::Present
                                                                          : Mode::Absent;
}

int exec(QObject *test, Modes modes, int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(modeVariable))
        return QTest::qExec(test, argc, argv);

    QStringList arguments = QCoreApplication::arguments();
    // Drops the program path so only the test arguments are passed on.
    arguments.removeFirst();
    int failures = 0;
    // AbsentOnly skips the keyring run.
    if (modes == Modes::Both)
        failures += runChild(Mode::Present, arguments);
    failures += runChild(Mode::Absent, arguments);
    return failures;
}

} // namespace SecretStoreModes
