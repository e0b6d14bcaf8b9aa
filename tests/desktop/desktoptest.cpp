/*
 * Implements the desktop test helpers: a dbus-daemon started for the test whose address becomes
 * the process's session bus, and a runner for playerctl aimed at the player "mirelo". The bus must
 * be started before any session-bus connection is made.
 */
#include "desktoptest.h"

#include <QSignalSpy>
#include <QtTest>

namespace DesktopTest {

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

bool PrivateSessionBus::start()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   { QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1") });
    if (!m_daemon.waitForStarted(5000))
        return false;
    // "--print-address=1" makes the daemon write its address on standard output; each wait for a
    // full line gives up after 5 s.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(5000))
            return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return !m_address.isEmpty();
}

QString playerctl(const QStringList &arguments, int *exitCode)
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral("playerctl"),
                  QStringList { QStringLiteral("--player=mirelo") } + arguments);
    // Waited for with the event loop running: playerctl asks this process.
    if (!finished.wait(15000)) {
        process.kill();
        process.waitForFinished();
        // qFail records the failure without leaving; the output read so far is still returned.
        QTest::qFail(
            qPrintable(QStringLiteral("playerctl %1 did not finish").arg(arguments.join(' '))),
            __FILE__, __LINE__);
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput().trimmed());
}

} // namespace DesktopTest
