#include "roomtestsupport.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTest>
#include <QUrlQuery>

RoomServerProcess::~RoomServerProcess()
{
    stop();
}

QString RoomServerProcess::executable()
{
    return TestSupport::buildDir() + QStringLiteral("/services/roomserver/mirelo-room");
}

bool RoomServerProcess::start(const QStringList &extraArguments)
{
    stop();
    m_tls = extraArguments.contains(QStringLiteral("--cert"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [p = m_process.get()] { p->readAllStandardError(); });
    m_process->start(executable(),
                     QStringList { QStringLiteral("--port"), QStringLiteral("0") }
                         + extraArguments);
    if (!m_process->waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (!m_stdout.contains('\n') && !deadline.hasExpired()) {
        m_process->waitForReadyRead(100);
        m_stdout += m_process->readAllStandardOutput();
    }
    const QByteArray line = m_stdout.left(m_stdout.indexOf('\n'));
    if (!line.startsWith("MIRELO_ROOM_PORT="))
        return false;
    m_port = static_cast<quint16>(line.mid(17).toUInt());
    // Keep collecting stdout, so a second line would be noticed.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [this] { m_stdout += m_process->readAllStandardOutput(); });
    return m_port != 0;
}

void RoomServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
    m_stdout.clear();
    m_port = 0;
}

QString RoomServerProcess::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme()).arg(m_port);
}

QUrl RoomServerProcess::memberUrl(const QString &roomid, const QString &userid,
                                  const QString &nickname, const QString &avatar) const
{
    QUrl url(address() + QStringLiteral("/ws"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userid"), userid);
    query.addQueryItem(QStringLiteral("roomid"), roomid);
    query.addQueryItem(QStringLiteral("nickname"), nickname);
    query.addQueryItem(QStringLiteral("avatar"), avatar);
    url.setQuery(query);
    return url;
}

QUrl RoomServerProcess::roomsUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/rooms")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_port));
}

RoomPeer::RoomPeer(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        received.append(document.isObject() ? document.object() : QJsonObject());
    });
    connect(&m_socket, &QWebSocket::disconnected, this,
            [this] { m_closeCode = m_socket.closeCode(); });
}

void RoomPeer::setSslConfiguration(const QSslConfiguration &config)
{
    m_socket.setSslConfiguration(config);
}

bool RoomPeer::open(const QUrl &url, int timeoutMs)
{
    m_socket.open(url);
    QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() != QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (m_socket.state() == QAbstractSocket::UnconnectedState && m_closeCode != -1)
            return false;
        QTest::qWait(10);
    }
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void RoomPeer::send(const QJsonObject &object)
{
    m_socket.sendTextMessage(
        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void RoomPeer::sendRequest(int action, const QString &userid, const QJsonObject &params)
{
    QJsonObject request { { QStringLiteral("action"), action },
                          { QStringLiteral("userid"), userid } };
    if (!params.isEmpty())
        request.insert(QStringLiteral("params"), params);
    send(request);
}

void RoomPeer::sendText(const QString &text)
{
    m_socket.sendTextMessage(text);
}

QJsonObject RoomPeer::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs,
                              int from)
{
    QDeadlineTimer deadline(timeoutMs);
    int checked = from;
    for (;;) {
        for (; checked < received.size(); ++checked) {
            if (match(received.at(checked)))
                return received.at(checked);
        }
        if (deadline.hasExpired())
            return {};
        QTest::qWait(10);
    }
}

QJsonObject RoomPeer::waitForAction(int action, int timeoutMs, int from)
{
    return waitFor(
        [action](const QJsonObject &o) {
            return o.value(QLatin1String("action")).toInt() == action;
        },
        timeoutMs, from);
}

int RoomPeer::count(const std::function<bool(const QJsonObject &)> &match, int from) const
{
    int n = 0;
    for (int i = from; i < received.size(); ++i)
        n += match(received.at(i)) ? 1 : 0;
    return n;
}

bool RoomPeer::waitClosed(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QTest::qWait(10);
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

bool TestCertificates::make(const QString &folder)
{
    directory = folder;
    caFile = folder + QStringLiteral("/ca.pem");
    certFile = folder + QStringLiteral("/server.pem");
    keyFile = folder + QStringLiteral("/server.key");
    const QString caKey = folder + QStringLiteral("/ca.key");
    const QString csr = folder + QStringLiteral("/server.csr");
    const QString ext = folder + QStringLiteral("/ext.cnf");
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly))
        return false;
    extFile.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extFile.close();
    const QList<QStringList> steps {
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
          "/CN=Mirelo Test CA", "-keyout", caKey, "-out", caFile },
        { "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", keyFile,
          "-out", csr },
        { "x509", "-req", "-in", csr, "-CA", caFile, "-CAkey", caKey, "-CAcreateserial", "-days",
          "2", "-extfile", ext, "-out", certFile },
    };
    for (const QStringList &arguments : steps) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            qWarning() << "openssl failed:" << openssl.readAll();
            return false;
        }
    }
    return true;
}

QSslConfiguration TestCertificates::trustingConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(caFile));
    return config;
}

QJsonObject songParams(const QString &hash, const QString &title, const QString &duration)
{
    return QJsonObject {
        { QStringLiteral("songname"), title },
        { QStringLiteral("songhash"), hash },
        { QStringLiteral("singername"), QStringLiteral("Singer ") + title },
        { QStringLiteral("albumname"), QStringLiteral("Album") },
        { QStringLiteral("duration"), duration },
        { QStringLiteral("coverurl"), QStringLiteral("https://img.example/") + hash + ".jpg" },
    };
}
