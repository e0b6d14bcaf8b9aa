/*
 * Runs the program under test as a child process whose folders all lie in a temporary home, and
 * talks to it over a local socket, one JSON line per request and one per reply. start fills the
 * environment, launches, connects the probe, pings it for the program's process id and waits for
 * the main window. Every query goes through command, which records the last failure in m_error for
 * failure messages; get, set, click and the rest build a selector with target first. waitFor,
 * waitShown and indexWhere repeat those queries every 25 ms until a deadline. The program's output
 * collects in program.log across all runs.
 */
#include "programdriver.h"

#include "testsupport.h"

#include <csignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QtTest>
#include <sys/types.h>

ProgramDriver::ProgramDriver()
{
    // The subfolders exist before start so the environment can point the XDG, cache and temp
    // variables at them; runtime is owner-only, the mode an XDG runtime folder is expected to
    // have.
    for (const char *folder : { "cache", "config", "data", "tmp", "runtime" })
        QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ProgramDriver::~ProgramDriver()
{
    // Kill then a bounded wait, so a failed test does not leave the program running after the
    // driver is gone.
    if (isRunning()) {
        kill9();
        waitForExit(5000);
    }
}

QString ProgramDriver::executable()
{
    return QStringLiteral(MIRELO_PROGRAM_EXECUTABLE);
}

bool ProgramDriver::start(int timeoutMs)
{
    // Cleared so that any failure reported afterwards comes from this start.
    m_error.clear();
    if (isRunning()) {
        m_error = QStringLiteral("the program is still running");
        return false;
    }
    // Drops a connection left from a previous run before the new probe socket is reached.
    m_socket.abort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("MIRELO_CACHE_DIR"), cacheDir());
    env.insert(QStringLiteral("TMPDIR"), tempDir());
    env.insert(QStringLiteral("MIRELO_SERVICE_BASE"), m_serviceBase);
    env.insert(QStringLiteral("MIRELO_ROOM_SERVER"), m_roomServer);
    env.insert(QStringLiteral("MIRELO_AUTOMATION_SOCKET"),
               m_home.filePath(QStringLiteral("probe")));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    QString program = executable();
    QStringList arguments;
    if (m_ownKeyring) {
        // A keyring daemon of its own needs a runtime folder of its own; sound
        // still goes to the test session's PulseAudio server.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Computed from the outer runtime folder before XDG_RUNTIME_DIR is replaced below, so
        // sound keeps reaching the outer session's server; a PULSE_SERVER already given is kept.
        if (!runtime.isEmpty() && !env.contains(QStringLiteral("PULSE_SERVER")))
            env.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + runtime + QStringLiteral("/pulse/native"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        // With its own keyring the program becomes the argument of the wrapper script, which is
        // what QProcess actually launches.
        arguments = QStringList { program };
        program = TestSupport::sourceDir() + QStringLiteral("/scripts/with-keyring.sh");
    }
    const QStringList extra = m_extraEnv.keys();
    // Inserted last, so variables from setEnvironment override any set above, HOME and the XDG
    // paths included.
    for (const QString &name : extra)
        env.insert(name, m_extraEnv.value(name));

    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps earlier runs' output, which is why log() covers all runs.
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("program.log")),
                                    QIODevice::Append);
    m_started.start();
    m_process.start(program, arguments);
    // This only shows the process was launched; readiness is checked through the probe next.
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start ") + program + QStringLiteral(": ")
            + m_process.errorString();
        return false;
    }
    if (!connectProbe(timeoutMs))
        return false;
    const QJsonObject pong = command({ { "cmd", "ping" } });
    // Taken from the probe rather than QProcess because with the wrapper script m_process is the
    // script, not the program; a missing or non-numeric pid reads as 0.
    m_pid = pong.value(QLatin1String("pid")).toInteger();
    if (m_pid <= 0) {
        m_error = QStringLiteral("the probe gave no process id");
        return false;
    }
    if (!waitFor(QStringLiteral("mainWindow"), QStringLiteral("visible"), true, timeoutMs)) {
        m_error = QStringLiteral("the main window was not shown");
        return false;
    }
    return true;
}

bool ProgramDriver::connectProbe(int timeoutMs)
{
    const QString path = m_home.filePath(QStringLiteral("probe"));
    const QDeadlineTimer deadline(timeoutMs);
    // Retried because the program opens its socket only some time after launch: each try waits up
    // to 200 ms and then sleeps 50 ms, so a 30000 ms timeout allows about 120 tries.
    while (!deadline.hasExpired()) {
        m_socket.abort();
        m_socket.connectToServer(path);
        if (m_socket.waitForConnected(200))
            return true;
        // A program that died during start ends the loop at once, with the end of its log in the
        // error.
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the program ended at start: ") + log(3000);
            return false;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the probe did not answer");
    return false;
}

bool ProgramDriver::quitFromTray(int timeoutMs)
{
    if (!click(QStringLiteral("trayQuitAction")))
        return false;
    if (!waitForExit(timeoutMs)) {
        m_error = QStringLiteral("the program did not end after the tray's quit");
        return false;
    }
    // True only for a normal exit with code 0; a crash during shutdown reads as false.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void ProgramDriver::kill9()
{
    // Signals m_pid from the probe, so before a successful start (m_pid 0) it does nothing.
    if (m_pid > 0 && isRunning())
        ::kill(pid_t(m_pid), SIGKILL);
}

bool ProgramDriver::waitForExit(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs)) {
        // Aborting the socket makes later commands report "not connected" instead of writing to a
        // program that has ended.
        m_socket.abort();
        return true;
    }
    return false;
}

bool ProgramDriver::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

int ProgramDriver::exitCode() const
{
    // QProcess's exit code is meaningful only for a normal exit, so a crash or SIGKILL maps to -1.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QJsonObject ProgramDriver::command(QJsonObject command, int timeoutMs)
{
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        m_error = QStringLiteral("not connected to the program");
        return {};
    }
    // Compact JSON contains no newline, so the appended '\n' alone marks the end of the request.
    m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_socket.canReadLine()) {
        if (deadline.hasExpired() || m_socket.state() != QLocalSocket::ConnectedState) {
            m_error = QStringLiteral("no answer to ")
                + QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
            return {};
        }
        // Waits in slices of at most 100 ms so that the deadline and a dropped connection are
        // rechecked often.
        m_socket.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
    }
    const QJsonObject reply = QJsonDocument::fromJson(m_socket.readLine()).object();
    // Any reply without ok true overwrites m_error with its error text, which is empty when the
    // reply has none; the whole reply is returned either way.
    if (!reply.value(QLatin1String("ok")).toBool())
        m_error = reply.value(QLatin1String("error")).toString();
    return reply;
}

QJsonObject ProgramDriver::target(const QString &target, int index) const
{
    // A leading '$' selects a controller by context name and ignores the index; any other name is
    // an objectName plus index.
    if (target.startsWith(QLatin1Char('$')))
        return { { "context", target.mid(1) } };
    return { { "name", target }, { "index", index } };
}

QJsonObject ProgramDriver::get(const QString &name, const QStringList &props, int index)
{
    QJsonObject c = target(name, index);
    c.insert(QStringLiteral("cmd"), QStringLiteral("get"));
    c.insert(QStringLiteral("props"), QJsonArray::fromStringList(props));
    return command(c);
}

QJsonValue ProgramDriver::value(const QString &name, const QString &prop, int index)
{
    return get(name, { prop }, index).value(QLatin1String("props")).toObject().value(prop);
}

bool ProgramDriver::exists(const QString &name, int index)
{
    // An empty props list asks only for existence and visibility.
    return get(name, {}, index).value(QLatin1String("exists")).toBool();
}

bool ProgramDriver::shown(const QString &name, int index)
{
    const QJsonObject reply = get(name, {}, index);
    return reply.value(QLatin1String("exists")).toBool()
        && reply.value(QLatin1String("visible")).toBool();
}

int ProgramDriver::count(const QString &name)
{
    // Reads the count from the reply for index 0.
    return get(name, {}).value(QLatin1String("count")).toInt();
}

bool ProgramDriver::set(const QString &name, const QString &prop, const QJsonValue &value,
                        int index)
{
    QJsonObject c = target(name, index);
    c.insert(QStringLiteral("cmd"), QStringLiteral("set"));
    c.insert(QStringLiteral("prop"), prop);
    c.insert(QStringLiteral("value"), value);
    return command(c).value(QLatin1String("ok")).toBool();
}

bool ProgramDriver::click(const QString &name, int index)
{
    QJsonObject c = target(name, index);
    c.insert(QStringLiteral("cmd"), QStringLiteral("click"));
    return command(c).value(QLatin1String("ok")).toBool();
}

bool ProgramDriver::clickAt(const QString &name, double fx, double fy, int index)
{
    QJsonObject c = target(name, index);
    c.insert(QStringLiteral("cmd"), QStringLiteral("click"));
    // Fractions of the item's size: 0.5, 0.5 is its centre.
    c.insert(QStringLiteral("at"), QJsonArray { fx, fy });
    return command(c).value(QLatin1String("ok")).toBool();
}

bool ProgramDriver::hover(const QString &name, int index)
{
    QJsonObject c = target(name, index);
    c.insert(QStringLiteral("cmd"), QStringLiteral("hover"));
    return command(c).value(QLatin1String("ok")).toBool();
}

bool ProgramDriver::type(const QString &name, const QString &text, bool enter)
{
    QJsonObject c = target(name, 0);
    c.insert(QStringLiteral("cmd"), QStringLiteral("type"));
    c.insert(QStringLiteral("text"), text);
    c.insert(QStringLiteral("enter"), enter);
    return command(c).value(QLatin1String("ok")).toBool();
}

QJsonValue ProgramDriver::call(const QString &name, const QString &method, const QJsonArray &args)
{
    QJsonObject c = target(name, 0);
    c.insert(QStringLiteral("cmd"), QStringLiteral("call"));
    c.insert(QStringLiteral("method"), method);
    c.insert(QStringLiteral("args"), args);
    // Undefined when the command fails, as the reply then has no result.
    return command(c).value(QLatin1String("result"));
}

bool ProgramDriver::waitFor(const QString &name, const QString &prop,
                            const std::function<bool(const QJsonValue &)> &predicate, int timeoutMs,
                            int index)
{
    const QDeadlineTimer deadline(timeoutMs);
    QJsonValue last;
    for (;;) {
        // Polled once before the deadline is checked, so a timeout of 0 still tests once; the loop
        // also stops as soon as the program is no longer running.
        last = value(name, prop, index);
        if (predicate(last))
            return true;
        if (deadline.hasExpired() || !isRunning())
            break;
        QTest::qWait(25);
    }
    // Wrapped in an array because QJsonDocument holds only arrays or objects, and cut to 400 bytes
    // to keep failure messages short.
    m_error
        = QStringLiteral("%1.%2 stayed %3")
              .arg(
                  name, prop,
                  QString::fromUtf8(
                      QJsonDocument(QJsonArray { last }).toJson(QJsonDocument::Compact).left(400)));
    return false;
}

bool ProgramDriver::waitFor(const QString &name, const QString &prop, const QJsonValue &expected,
                            int timeoutMs, int index)
{
    return waitFor(
        name, prop, [&expected](const QJsonValue &v) { return v == expected; }, timeoutMs, index);
}

bool ProgramDriver::waitShown(const QString &name, int timeoutMs, int index)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (shown(name, index))
            return true;
        if (deadline.hasExpired() || !isRunning())
            break;
        QTest::qWait(25);
    }
    m_error = name + QStringLiteral(" was not shown");
    return false;
}

int ProgramDriver::indexWhere(const QString &name, const QString &prop, const QJsonValue &value,
                              int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Counted again each round because the list may create rows while waiting; a row that
        // exists but is hidden is skipped.
        const int n = count(name);
        for (int i = 0; i < n; ++i) {
            const QJsonObject reply = get(name, { prop }, i);
            if (reply.value(QLatin1String("visible")).toBool()
                && reply.value(QLatin1String("props")).toObject().value(prop) == value)
                return i;
        }
        // Unlike waitFor, gives -1 without setting m_error.
        if (deadline.hasExpired())
            return -1;
        QTest::qWait(25);
    }
}

QString ProgramDriver::log(int chars) const
{
    QFile file(m_home.filePath(QStringLiteral("program.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Keeps the last chars characters; QString::right returns the whole text for a negative count,
    // as the header promises.
    return QString::fromUtf8(file.readAll()).right(chars);
}

QByteArray ProgramDriver::httpGet(const QString &url)
{
    // A local manager and event loop make the request synchronous; the 10-second transfer timeout
    // bounds how long the loop runs.
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A failed request is not reported separately: callers get whatever body arrived, often empty.
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}
