#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QUrl>

class QHttpServer;

// A scripted update service on 127.0.0.1, run in its own thread: answers the
// update check with a configured body and serves an installer file, either at
// once ("/files/setup.exe"), slowly in small chunks ("/slow/setup.exe"), or
// not at all ("/missing/setup.exe", 404).
class UpdateServer
{
public:
    UpdateServer();
    ~UpdateServer();

    QString serviceBase() const; // "http://127.0.0.1:<port>/api"
    QString fileUrl(const char *route) const; // route: "files", "slow" or "missing"

    void setCheckBody(const QByteArray &body);
    void setInstaller(const QByteArray &body);

    // "<query>|<user agent>" of every check request, in arrival order.
    QStringList checkRequests() const;
    // "<user agent>" of every installer request.
    QStringList installerRequests() const;

private:
    void setUp();

    QThread m_thread;
    QObject *m_context = nullptr;
    QHttpServer *m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    QByteArray m_checkBody;
    QByteArray m_installer;
    QStringList m_checkRequests;
    QStringList m_installerRequests;
};
