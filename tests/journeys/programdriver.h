#pragma once

#include <functional>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the built program (build/src/mirelo) as a user would: its own process
// with a private home, settings, data, cache and temp folder, its real
// windows (offscreen, or on the X display when DISPLAY is set), real audio,
// against the local music service and room server. It is driven through the
// program's automation probe (a local socket) by object names.
//
// Targets: an objectName ("barTitle"), the nth shown one with an index, or a
// controller by its context name with a leading '$' ("$playlistmanager").
class ProgramDriver
{
public:
    ProgramDriver();
    ~ProgramDriver();

    ProgramDriver(const ProgramDriver &) = delete;
    ProgramDriver &operator=(const ProgramDriver &) = delete;

    void setServiceBase(const QString &base) { m_serviceBase = base; }
    void setRoomServer(const QString &address) { m_roomServer = address; }
    void setEnvironment(const QString &name, const QString &value)
    {
        m_extraEnv.insert(name, value);
    }
    // Runs the program inside a D-Bus session of its own with its own
    // unlocked keyring (two instances logged in at once).
    void setOwnKeyring(bool own) { m_ownKeyring = own; }

    // Starts the program and waits until its main window is shown and the
    // probe answers.
    bool start(int timeoutMs = 30000);
    // Starts it again with the same folders; the previous run must have ended.
    bool restart(int timeoutMs = 30000) { return start(timeoutMs); }
    // The tray menu's quit entry; true when the program then ended with code 0.
    bool quitFromTray(int timeoutMs = 15000);
    void kill9();
    bool waitForExit(int timeoutMs);
    bool isRunning() const;
    // The exit code of the last run; -1 when it crashed or was killed.
    int exitCode() const;
    // Milliseconds since the current run was started.
    qint64 sinceStart() const { return m_started.elapsed(); }
    qint64 pid() const { return m_pid; }

    QJsonObject command(QJsonObject command, int timeoutMs = 10000);
    QJsonObject get(const QString &target, const QStringList &props, int index = 0);
    QJsonValue value(const QString &target, const QString &prop, int index = 0);
    bool exists(const QString &target, int index = 0);
    bool shown(const QString &target, int index = 0);
    int count(const QString &target);
    bool set(const QString &target, const QString &prop, const QJsonValue &value, int index = 0);
    bool click(const QString &target, int index = 0);
    // At a point of the item given as fractions of its width and height.
    bool clickAt(const QString &target, double fx, double fy, int index = 0);
    bool hover(const QString &target, int index = 0);
    bool type(const QString &target, const QString &text, bool enter = false);
    QJsonValue call(const QString &target, const QString &method, const QJsonArray &args = {});

    // Polls a property until the predicate holds (or the value equals).
    bool waitFor(const QString &target, const QString &prop,
                 const std::function<bool(const QJsonValue &)> &predicate, int timeoutMs = 10000,
                 int index = 0);
    bool waitFor(const QString &target, const QString &prop, const QJsonValue &expected,
                 int timeoutMs = 10000, int index = 0);
    bool waitShown(const QString &target, int timeoutMs = 10000, int index = 0);
    // The shown item among those named whose property equals the value, waiting up to
    // timeoutMs for a list to create it; -1 if none.
    int indexWhere(const QString &target, const QString &prop, const QJsonValue &value,
                   int timeoutMs = 5000);

    QString homeDir() const { return m_home.path(); }
    QString cacheDir() const { return m_home.filePath(QStringLiteral("cache")); }
    QString configDir() const { return m_home.filePath(QStringLiteral("config")); }
    QString tempDir() const { return m_home.filePath(QStringLiteral("tmp")); }
    // The end of what the program wrote to stdout and stderr in all its runs
    // (all of it when chars is negative).
    QString log(int chars = 6000) const;
    // The last error the driver met (for failure messages).
    QString lastError() const { return m_error; }

    static QString executable();
    // A plain GET from the test itself (to pick fixtures from the service).
    static QByteArray httpGet(const QString &url);

private:
    bool connectProbe(int timeoutMs);
    QJsonObject target(const QString &target, int index) const;

    QTemporaryDir m_home;
    QString m_serviceBase;
    QString m_roomServer;
    QProcessEnvironment m_extraEnv;
    bool m_ownKeyring = false;
    QProcess m_process;
    QLocalSocket m_socket;
    qint64 m_pid = 0;
    QElapsedTimer m_started;
    QString m_error;
};

// QVERIFY with what the driver last met and the end of the program's log.
#define JOURNEY_VERIFY(driver, condition)                                                          \
    QVERIFY2(condition,                                                                            \
             qPrintable((driver).lastError() + QStringLiteral("\n--- program log ---\n")           \
                        + (driver).log(3000)))
