/*
 * Launches the service executable as a child process for tests, giving it a temporary data folder,
 * a shared catalogue folder and a random demo password, and learns its port from a line it prints
 * on standard output. readOutput appends both output channels to buffers; start, stop and log all
 * call it. waitForSmsCode searches the standard error gathered this way. The admin helpers send
 * blocking POST requests to the port found by start, so they need a successful start first.
 */
#include "serviceprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

ServiceProcess::ServiceProcess(const QStringList &extraArguments)
    : m_extraArguments(extraArguments)
{
    // A random 64-bit number in base 36 gives each instance its own password: "test-" followed by
    // up to 13 characters.
    m_demoPassword = QStringLiteral("test-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    // Separate channels keep the port line on standard output apart from the log on standard
    // error.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

ServiceProcess::~ServiceProcess()
{
    // Stopping here keeps the child process from outliving this object.
    if (isRunning())
        stop();
}

QString ServiceProcess::executablePath()
{
    return QStringLiteral(MIRELO_SERVICE_EXECUTABLE);
}

QString ServiceProcess::sharedCatalogueDir()
{
    return QStringLiteral(MIRELO_SERVICE_CATALOGUE_DIR);
}

bool ServiceProcess::isRunning() const
{
    // A process that is still starting also counts as running, since only NotRunning is excluded.
    return m_process.state() != QProcess::NotRunning;
}

QString ServiceProcess::rootUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString ServiceProcess::baseUrl() const
{
    return rootUrl() + QStringLiteral("/api");
}

void ServiceProcess::readOutput()
{
    m_stdout += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
}

bool ServiceProcess::start(int timeoutMs)
{
    // Fails without launching anything when the data folder is unusable.
    if (!m_dataDir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary data folder");
        return false;
    }
    // Port 0 is passed, so the port actually used must be read back from the output below.
    QStringList arguments { QStringLiteral("--port"),          QStringLiteral("0"),
                            QStringLiteral("--data-dir"),      m_dataDir.path(),
                            QStringLiteral("--catalogue-dir"), sharedCatalogueDir(),
                            QStringLiteral("--demo-password"), m_demoPassword };
    arguments += m_extraArguments;
    m_process.start(executablePath(), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error
            = QStringLiteral("cannot start %1: %2").arg(executablePath(), m_process.errorString());
        return false;
    }
    static const QRegularExpression portLine(QStringLiteral("MIRELO_SERVICE_PORT=(\\d+)"));
    const QDeadlineTimer deadline(timeoutMs);
    // Polls in 100 ms steps. Each step reads new output and searches all standard output so far,
    // so a port line split across two reads still matches once it is complete. For example,
    // "MIRELO_SERVICE_PORT=41234" sets m_port to 41234.
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        readOutput();
        const QRegularExpressionMatch m = portLine.match(QString::fromUtf8(m_stdout));
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return true;
        }
        // Checked after the match, so a service that printed its port and then exited still counts
        // as started.
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the service ended before listening: %1")
                          .arg(QString::fromUtf8(m_stderr));
            return false;
        }
    }
    m_error = QStringLiteral("the service did not report its port in time: %1")
                  .arg(QString::fromUtf8(m_stderr));
    // On timeout the process is killed and awaited, so isRunning is false afterwards.
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

bool ServiceProcess::stop(int timeoutMs)
{
    if (!isRunning())
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    // terminate asks the process to end; kill follows only if it is still running after timeoutMs,
    // and in that case the result is false.
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        readOutput();
        return false;
    }
    readOutput();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QByteArray ServiceProcess::log()
{
    // New output is read only while the process runs, because stop already read the rest.
    if (isRunning())
        readOutput();
    return m_stderr;
}

QString ServiceProcess::waitForSmsCode(const QString &mobile, int timeoutMs)
{
    // Escaping makes characters such as '+' in the number match literally, and the code must be
    // exactly six digits.
    const QRegularExpression line(
        QStringLiteral("SMS code for %1: (\\d{6})").arg(QRegularExpression::escape(mobile)));
    const QDeadlineTimer deadline(timeoutMs);
    do {
        QString code;
        QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(log()));
        // Keeps the last match, so after several codes for the same number the newest one is
        // returned.
        while (it.hasNext())
            code = it.next().captured(1);
        if (!code.isEmpty())
            return code;
        // Processes events between checks so work queued in the caller's thread can continue while
        // it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return QString();
}

bool ServiceProcess::admin(const QString &pathAndQuery, QByteArray *body)
{
    // A plain blocking request, so tests need no event loop for it.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("POST " + pathAndQuery.toUtf8()
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    const QDeadlineTimer deadline(10000);
    // Reads until the connection is no longer connected or 10 seconds pass, one 100 ms wait at a
    // time.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    // Collects bytes that are still buffered after the connection closed.
    reply += socket.readAll();
    if (body)
        *body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    // Only a reply starting with a 200 status line counts as success; other statuses, no answer or
    // a failed connection give false.
    return reply.startsWith("HTTP/1.1 200");
}

bool ServiceProcess::setFaults(const QList<QPair<QString, QString>> &settings)
{
    QUrlQuery query;
    for (const auto &s : settings)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(s.first)),
                           QString::fromLatin1(QUrl::toPercentEncoding(s.second)));
    return admin(QStringLiteral("/admin/faults?") + query.toString(QUrl::FullyEncoded));
}

bool ServiceProcess::resetFaults()
{
    return admin(QStringLiteral("/admin/faults?reset=1"));
}

bool ServiceProcess::setUpdate(const QString &version, const QString &file, const QString &notes,
                               const QString &key)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"),
                       QString::fromLatin1(QUrl::toPercentEncoding(version)));
    // Empty file, notes and key are left out of the query, while version is always sent, even when
    // empty.
    if (!file.isEmpty())
        query.addQueryItem(QStringLiteral("file"),
                           QString::fromLatin1(QUrl::toPercentEncoding(file)));
    if (!notes.isEmpty())
        query.addQueryItem(QStringLiteral("notes"),
                           QString::fromLatin1(QUrl::toPercentEncoding(notes)));
    if (!key.isEmpty())
        query.addQueryItem(QStringLiteral("key"),
                           QString::fromLatin1(QUrl::toPercentEncoding(key)));
    return admin(QStringLiteral("/admin/update?") + query.toString(QUrl::FullyEncoded));
}
