#pragma once

#include <memory>
#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <vector>

class QHttpServer;
class QHttpServerResponder;

// A scripted update service on 127.0.0.1, run in its own thread: answers the
// update check with a configured body and serves an installer file, either at
// once ("/files/setup.exe"), slowly in small chunks ("/slow/setup.exe"), or
// not at all ("/missing/setup.exe", 404). Next to each, "<file>.sig" serves
// the configured signature file (404 while it is null); "/held/setup.exe" is
// served at once, but its signature file never answers.
class UpdateServer
{
public:
    UpdateServer();
    ~UpdateServer();

    QString serviceBase() const; // "http://127.0.0.1:<port>/api"
    // route: "files", "slow", "missing" or "held"
    QString fileUrl(const char *route) const;

    void setCheckBody(const QByteArray &body);
    void setInstaller(const QByteArray &body);
    QByteArray installer() const;
    void setSignatureFile(const QByteArray &body);

    // "<query>|<user agent>" of every check request, in arrival order.
    QStringList checkRequests() const;
    // "<user agent>" of every installer request.
    QStringList installerRequests() const;
    // "<path>|<user agent>" of every signature file request.
    QStringList signatureRequests() const;

private:
    void setUp();

    QThread m_thread;
    QObject *m_context = nullptr;
    QHttpServer *m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    QByteArray m_checkBody;
    QByteArray m_installer;
    QByteArray m_signatureFile;
    QStringList m_signatureRequests;
    // Requests that are never answered; touched in the server's thread only.
    std::vector<std::shared_ptr<QHttpServerResponder>> m_held;
    QStringList m_checkRequests;
    QStringList m_installerRequests;
};
