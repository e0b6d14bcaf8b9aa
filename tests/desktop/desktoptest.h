#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Shared set-up of the desktop integration tests.
namespace DesktopTest {

// A session bus of the test's own (dbus-daemon), so that tests running side
// by side never compete for the same bus names. Made the process's session
// bus before anything uses one; stopped when the object goes.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus();
    bool start();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Runs playerctl for the player "mirelo" while this process keeps answering
// on the bus; its standard output, trimmed. Fails the test when it does not
// finish.
QString playerctl(const QStringList &arguments, int *exitCode = nullptr);

} // namespace DesktopTest

#define MIRELO_DESKTOP_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        PlayerTest::prepareProcess();                                                              \
        QGuiApplication app(argc, argv);                                                           \
        DesktopTest::PrivateSessionBus bus;                                                        \
        if (!bus.start())                                                                          \
            return 1;                                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
