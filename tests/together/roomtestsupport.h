#pragma once

#include <functional>
#include <memory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

// The project's room server started as a child process on a free port.
class RoomServerProcess
{
public:
    ~RoomServerProcess();

    bool start(const QStringList &extraArguments = {});
    void stop();
    // The soft limit on open files the next start() begins with; 0 inherits it.
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }

    quint16 port() const { return m_port; }
    QString scheme() const { return m_tls ? QStringLiteral("wss") : QStringLiteral("ws"); }
    // "ws://127.0.0.1:<port>" (or wss), the form of the room-server setting.
    QString address() const;
    QUrl memberUrl(const QString &roomid, const QString &userid, const QString &nickname = {},
                   const QString &avatar = {}) const;
    QUrl roomsUrl() const;
    QByteArray standardOutput() const { return m_stdout; }
    QProcess *process() const { return m_process.get(); }

    static QString executable();

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    quint16 m_port = 0;
    bool m_tls = false;
    int m_descriptorLimit = 0;
};

// redis-server on a free loopback port, without persistence, in a temporary folder.
class RedisServerProcess
{
public:
    ~RedisServerProcess();

    static bool isInstalled();
    // Starts again on the port of the previous start when there was one.
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    // "redis://127.0.0.1:<port>", the form of the room server's --redis.
    QString url() const;

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_folder;
    quint16 m_port = 0;
};

// A raw connection that records every object the server sends.
class RoomPeer : public QObject
{
    Q_OBJECT

public:
    explicit RoomPeer(QObject *parent = nullptr);

    void setSslConfiguration(const QSslConfiguration &config);
    bool open(const QUrl &url, int timeoutMs = 5000);
    void send(const QJsonObject &object);
    void sendRequest(int action, const QString &userid, const QJsonObject &params = {});
    void sendText(const QString &text);

    QWebSocket &socket() { return m_socket; }
    QList<QJsonObject> received;
    int closeCode() const { return m_closeCode; }
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Waits for an object (received after position `from`) that matches; returns it or {}.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 5000,
                        int from = 0);
    QJsonObject waitForAction(int action, int timeoutMs = 5000, int from = 0);
    int count(const std::function<bool(const QJsonObject &)> &match, int from = 0) const;
    bool waitClosed(int timeoutMs = 5000);

private:
    QWebSocket m_socket;
    int m_closeCode = -1;
};

// A connection made by hand over TCP, from a chosen local address, for what a
// QWebSocket cannot do: stall, flood, send bodies or never read.
class RawPeer
{
public:
    // Connects from `from`; a small receive buffer (in bytes) keeps the
    // kernel and Qt from reading on this side beyond it.
    bool connectTo(quint16 port, const QHostAddress &from = QHostAddress::LocalHost,
                   int receiveBuffer = 0);
    // Sends a WebSocket upgrade for `pathAndQuery` and waits for the answer's
    // head; true when it is "101 Switching Protocols".
    bool upgrade(const QString &pathAndQuery, int timeoutMs = 5000);
    // Waits until the bytes received contain `needle` (frames from the server are not masked).
    bool waitForText(const QByteArray &needle, int timeoutMs = 5000);
    // Writes `prefix`, then `filler` over and over up to `total` bytes, while
    // the server keeps the connection; returns the bytes written.
    qint64 flood(const QByteArray &prefix, const QByteArray &filler, qint64 total);
    bool waitClosed(int timeoutMs = 5000);

    QTcpSocket socket;
    QByteArray received;
};

// A throwaway certificate authority and a server certificate for 127.0.0.1,
// made with openssl in a temporary folder; with `intermediate` the server
// certificate is signed by an intermediate authority and certFile holds both.
struct TestCertificates
{
    QString directory;
    QString caFile;
    QString certFile;
    QString keyFile;
    bool make(const QString &folder, bool intermediate = false);
    QSslConfiguration trustingConfiguration() const;
};

// GET of a JSON document; `error` receives the network error.
QJsonDocument httpGet(const QUrl &url, const QSslConfiguration *tls = nullptr,
                      QNetworkReply::NetworkError *error = nullptr);

// Resident memory of a process in KiB, from /proc.
qint64 residentKb(qint64 pid);

QJsonObject songParams(const QString &hash, const QString &title = QStringLiteral("Song"),
                       const QString &duration = QStringLiteral("3:45"));
