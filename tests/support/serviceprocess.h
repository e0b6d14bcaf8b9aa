#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the project's music service (mirelo-service) for a test: a fresh data
// folder (accounts, update files), the demo catalogue shared by all tests of
// the build (generated once), port 0, and any extra arguments. The service is
// stopped when the object goes away.
//
//     ServiceProcess service({ "--stream-rate", "65536" });
//     QVERIFY2(service.start(), qPrintable(service.errorString()));
//     qputenv("MIRELO_SERVICE_BASE", service.baseUrl().toUtf8());
class ServiceProcess
{
public:
    explicit ServiceProcess(const QStringList &extraArguments = {});
    ~ServiceProcess();

    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Waits for the port line. The first start of a build may generate the
    // demo catalogue, which takes some seconds.
    bool start(int timeoutMs = 240000);
    // SIGTERM, then waits; true when the service ended cleanly with code 0.
    bool stop(int timeoutMs = 10000);
    bool isRunning() const;
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    QString rootUrl() const; // "http://127.0.0.1:PORT"
    QString baseUrl() const; // "http://127.0.0.1:PORT/api"
    QString dataDir() const { return m_dataDir.path(); }
    QString demoUser() const { return QStringLiteral("mirelo"); }
    QString demoPassword() const { return m_demoPassword; }

    // Everything the service wrote to stderr so far.
    QByteArray log();
    // The last SMS code printed for the number, waiting for it to appear;
    // empty after the timeout.
    QString waitForSmsCode(const QString &mobile, int timeoutMs = 5000);

    // Fault switches through the admin endpoint, as name/value settings:
    //   setFaults({ { "stream-rate", "65536" }, { "fail", "search=http500@1" } })
    bool setFaults(const QList<QPair<QString, QString>> &settings);
    bool resetFaults();
    // A key file signs this offer in place of the service's --update-key.
    bool setUpdate(const QString &version, const QString &file = {}, const QString &notes = {},
                   const QString &key = {});

    static QString executablePath();
    static QString sharedCatalogueDir();

private:
    bool admin(const QString &pathAndQuery, QByteArray *body = nullptr);
    void readOutput();

    QStringList m_extraArguments;
    QProcess m_process;
    QTemporaryDir m_dataDir;
    QString m_demoPassword;
    QByteArray m_stdout;
    QByteArray m_stderr;
    quint16 m_port = 0;
    QString m_error;
};
