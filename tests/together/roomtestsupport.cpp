/*
 * Runs the room server and a throwaway redis-server as child processes for tests, and gives tests
 * clients to drive them. Both process wrappers send SIGTERM, then kill their child on stop or
 * destruction. RoomPeer is a WebSocket client that stores each received message as JSON and waits
 * by polling the event loop. RawPeer speaks raw TCP for hand-made handshakes, floods and slow
 * reads. TestCertificates builds a CA, an optional intermediate and a server certificate with the
 * openssl tool.
 */
#include "roomtestsupport.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <sys/resource.h>

// Destruction stops the server, so a failed test leaves no process behind.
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
    // Starting again first stops any earlier process and clears its output and port.
    stop();
    // TLS is assumed exactly when --cert is among the arguments; roomsUrl then uses https.
    m_tls = extraArguments.contains(QStringLiteral("--cert"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    // stderr is read and dropped so that its pipe never fills and stalls the server.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [p = m_process.get()] { p->readAllStandardError(); });
    if (m_descriptorLimit > 0) {
        // Runs in the child before the server starts: it lowers the soft limit on open files to
        // the given count and keeps the hard limit that getrlimit read.
        m_process->setChildProcessModifier([limit = m_descriptorLimit] {
            rlimit files {};
            getrlimit(RLIMIT_NOFILE, &files);
            files.rlim_cur = static_cast<rlim_t>(limit);
            setrlimit(RLIMIT_NOFILE, &files);
        });
    }
    // Port 0 lets the server pick a free port, which it prints as its first stdout line.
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
    // Without a newline, indexOf gives -1 and left(-1) takes the whole buffer.
    const QByteArray line = m_stdout.left(m_stdout.indexOf('\n'));
    if (!line.startsWith("MIRELO_ROOM_PORT="))
        return false;
    // 17 is the length of MIRELO_ROOM_PORT=, so MIRELO_ROOM_PORT=40123 gives 40123; text that is
    // not a number gives 0 and start fails.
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
    // Asks the server to end with SIGTERM and waits up to 3 s, then kills it and waits up to 3 s
    // more.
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
    // Uses the scheme the process was started with: https when --cert was given, else http.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/rooms")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_port));
}

RedisServerProcess::~RedisServerProcess()
{
    stop();
}

bool RedisServerProcess::isInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("redis-server")).isEmpty();
}

bool RedisServerProcess::start()
{
    stop();
    // A free port is found once by listening on port 0 and releasing it when the probe goes away.
    // stop keeps m_port, so a restart comes back on the same port and url() stays valid.
    if (m_port == 0) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
    }
    // Each start gets a new working folder, which stop removes again.
    m_folder = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_folder->path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // An empty --save and --appendonly no keep redis from writing data to disk, so every start
    // begins empty.
    m_process->start(QStringLiteral("redis-server"),
                     { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--bind"),
                       QStringLiteral("127.0.0.1"), QStringLiteral("--save"), QString(),
                       QStringLiteral("--appendonly"), QStringLiteral("no") });
    if (!m_process->waitForStarted(5000))
        return false;
    QByteArray output;
    QDeadlineTimer deadline(10000);
    // Stops waiting when the ready line arrives, after 10 s, or when redis-server exits.
    while (!output.contains("Ready to accept connections") && !deadline.hasExpired()
           && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(100);
        output += m_process->readAll();
    }
    // Output after the ready line is still drained so that the merged pipe never fills.
    QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(),
                     [p = m_process.get()] { p->readAll(); });
    return output.contains("Ready to accept connections");
}

void RedisServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Redis gets 5 s to end after SIGTERM before it is killed.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
    m_folder.reset();
}

QString RedisServerProcess::url() const
{
    return QStringLiteral("redis://127.0.0.1:%1").arg(m_port);
}

RoomPeer::RoomPeer(QObject *parent)
    : QObject(parent)
{
    // Each text frame becomes one entry in received; text that is not a JSON object is kept as an
    // empty object, so indices still count messages.
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        received.append(document.isObject() ? document.object() : QJsonObject());
    });
    // The close code is recorded so that open can tell a refused or closed connection from one
    // still opening.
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
    // qWaitFor runs the event loop while polling, so the socket makes progress. The wait ends on
    // connect, on a close seen through the close code, or at the timeout.
    const bool settled = QTest::qWaitFor(
        [this] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                || (m_socket.state() == QAbstractSocket::UnconnectedState && m_closeCode != -1);
        },
        timeoutMs);
    return settled && m_socket.state() == QAbstractSocket::ConnectedState;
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
    // params is left out entirely when it is empty.
    if (!params.isEmpty())
        request.insert(QStringLiteral("params"), params);
    send(request);
}

// Sends the text unchanged, so tests can send text that is not valid JSON.
void RoomPeer::sendText(const QString &text)
{
    m_socket.sendTextMessage(text);
}

QJsonObject RoomPeer::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs,
                              int from)
{
    // checked keeps its place between polls, so each message is tested once. With from 3, if
    // messages 3 and 4 fail and 5 matches, received[5] is returned.
    int checked = from;
    const auto found = [&] {
        for (; checked < received.size(); ++checked) {
            if (match(received.at(checked)))
                return true;
        }
        return false;
    };
    // An empty object means nothing matched before the timeout.
    return QTest::qWaitFor(found, timeoutMs) ? received.at(checked) : QJsonObject();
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
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

bool RawPeer::connectTo(quint16 port, const QHostAddress &from, int receiveBuffer)
{
    // Binding to the given address first makes the connection come from it, so the server sees
    // that source address.
    if (!socket.bind(from, 0))
        return false;
    if (receiveBuffer > 0) {
        // Both the kernel receive buffer and Qt's read buffer are capped, so unread data backs up
        // towards the server instead of piling up in this process.
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
        socket.setReadBufferSize(receiveBuffer);
    }
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

bool RawPeer::upgrade(const QString &pathAndQuery, int timeoutMs)
{
    // A hand-written upgrade request with a fixed key; the response key is not checked.
    socket.write("GET " + pathAndQuery.toUtf8()
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                   "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n");
    QDeadlineTimer deadline(timeoutMs);
    // Reads in 512-byte steps until the end of the headers; bytes after them may already be in
    // received.
    while (!received.contains("\r\n\r\n") && !deadline.hasExpired()) {
        if (!socket.bytesAvailable())
            socket.waitForReadyRead(50);
        received += socket.read(512);
    }
    // Only a 101 status counts as upgraded.
    return received.startsWith("HTTP/1.1 101");
}

bool RawPeer::waitForText(const QByteArray &needle, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // received holds everything read so far, the handshake included, so a needle seen earlier
        // matches at once.
        received += socket.readAll();
        if (received.contains(needle))
            return true;
        if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(50);
    }
}

qint64 RawPeer::flood(const QByteArray &prefix, const QByteArray &filler, qint64 total)
{
    qint64 written = socket.write(prefix);
    QByteArray chunk;
    // The filler is repeated until the chunk holds at least 256 KiB: a 1000-byte filler gives 263
    // copies, 263,000 bytes.
    while (chunk.size() < 256 * 1024)
        chunk += filler;
    while (written < total && socket.state() == QAbstractSocket::ConnectedState) {
        // A new chunk is queued only while less than 1 MiB waits to be sent, which bounds memory
        // when the server reads slowly; a failed write counts as 0.
        if (socket.bytesToWrite() < 1024 * 1024)
            written += qMax<qint64>(0, socket.write(chunk));
        socket.waitForBytesWritten(100);
    }
    // The count includes the prefix and may pass total by up to one chunk. It is below total when
    // the connection ended first.
    return written;
}

bool RawPeer::waitClosed(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        // Reading is what notices the end of the stream.
        received += socket.read(64 * 1024);
        socket.waitForReadyRead(50);
    }
    return socket.state() == QAbstractSocket::UnconnectedState;
}

bool TestCertificates::make(const QString &folder, bool intermediate)
{
    directory = folder;
    caFile = folder + QStringLiteral("/ca.pem");
    certFile = folder + QStringLiteral("/server.pem");
    keyFile = folder + QStringLiteral("/server.key");
    const QString caKey = folder + QStringLiteral("/ca.key");
    const QString midFile = folder + QStringLiteral("/intermediate.pem");
    const QString midKey = folder + QStringLiteral("/intermediate.key");
    const QString midCsr = folder + QStringLiteral("/intermediate.csr");
    const QString leafFile = folder + QStringLiteral("/leaf.pem");
    const QString csr = folder + QStringLiteral("/server.csr");
    const QString ext = folder + QStringLiteral("/ext.cnf");
    const QString caExt = folder + QStringLiteral("/ca-ext.cnf");
    QFile extFile(ext);
    QFile caExtFile(caExt);
    if (!extFile.open(QIODevice::WriteOnly) || !caExtFile.open(QIODevice::WriteOnly))
        return false;
    extFile.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extFile.close();
    // These extensions let the intermediate act as an issuer of the server certificate.
    caExtFile.write("basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
    caExtFile.close();
    // The server certificate is signed by the intermediate when there is one, otherwise straight
    // by the CA.
    const QString signer = intermediate ? midFile : caFile;
    const QString signerKey = intermediate ? midKey : caKey;
    QList<QStringList> steps {
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
          "/CN=Mirelo Test CA", "-keyout", caKey, "-out", caFile },
    };
    if (intermediate) {
        steps.append({ "req", "-newkey", "rsa:2048", "-nodes", "-subj",
                       "/CN=Mirelo Test Intermediate", "-keyout", midKey, "-out", midCsr });
        steps.append({ "x509", "-req", "-in", midCsr, "-CA", caFile, "-CAkey", caKey,
                       "-CAcreateserial", "-days", "2", "-extfile", caExt, "-out", midFile });
    }
    steps.append({ "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                   keyFile, "-out", csr });
    steps.append({ "x509", "-req", "-in", csr, "-CA", signer, "-CAkey", signerKey,
                   "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", leafFile });
    // Steps run in order, each for up to 30 s; the first failure logs openssl's output and returns
    // false.
    for (const QStringList &arguments : steps) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            qWarning() << "openssl failed:" << openssl.readAll();
            return false;
        }
    }
    // The server sends what this file holds: its certificate, then the intermediate.
    QByteArray chain;
    for (const QString &part :
         intermediate ? QStringList { leafFile, midFile } : QStringList { leafFile }) {
        QFile file(part);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        chain += file.readAll();
    }
    QFile out(certFile);
    return out.open(QIODevice::WriteOnly) && out.write(chain) == chain.size();
}

QSslConfiguration TestCertificates::trustingConfiguration() const
{
    // Trusts only the test CA in place of the system roots, so a peer must present a chain that
    // leads to ca.pem.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(caFile));
    return config;
}

QJsonDocument httpGet(const QUrl &url, const QSslConfiguration *tls,
                      QNetworkReply::NetworkError *error)
{
    // Blocks in a local event loop until the reply finishes; each call has its own manager.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (tls)
        request.setSslConfiguration(*tls);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The error is reported only when the caller passes a place for it; a body that is not JSON
    // gives a null document.
    if (error)
        *error = reply->error();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return document;
}

qint64 residentKb(qint64 pid)
{
    // Reads the VmRSS line of the Linux file /proc/PID/status, so "VmRSS:   5120 kB" gives 5120;
    // it returns -1 when the file or the line is missing.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QJsonObject songParams(const QString &hash, const QString &title, const QString &duration)
{
    // The singer and cover URL are built from the title and hash: title One and hash h1 give
    // singer "Singer One" and a cover ending in /h1.jpg.
    return QJsonObject {
        { QStringLiteral("songname"), title },
        { QStringLiteral("songhash"), hash },
        { QStringLiteral("singername"), QString(QStringLiteral("Singer ") + title) },
        { QStringLiteral("albumname"), QStringLiteral("Album") },
        { QStringLiteral("duration"), duration },
        { QStringLiteral("coverurl"),
          QString(QStringLiteral("https://img.example/") + hash + ".jpg") },
    };
}
