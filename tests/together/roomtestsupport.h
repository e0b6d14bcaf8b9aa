#pragma once

#include <functional>
#include <memory>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

// The project's room server started as a child process on a free port.
class RoomServerProcess
{
public:
    ~RoomServerProcess();

    bool start(const QStringList &extraArguments = {});
    void stop();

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

// A throwaway certificate authority and a server certificate for 127.0.0.1,
// made with openssl in a temporary folder.
struct TestCertificates
{
    QString directory;
    QString caFile;
    QString certFile;
    QString keyFile;
    bool make(const QString &folder);
    QSslConfiguration trustingConfiguration() const;
};

QJsonObject songParams(const QString &hash, const QString &title = QStringLiteral("Song"),
                       const QString &duration = QStringLiteral("3:45"));
