/*
 * Runs a QHttpServer on a private thread, parented to a context object that lives there, so
 * requests are answered while the test's thread waits on the updater. Construction and destruction
 * block until that thread has set up or torn down. Route handlers read the configured bodies and
 * append request records under one mutex, which the setters and getters take from the test's
 * thread. The slow installer is streamed by a timer, and the held signature's responder is parked
 * unanswered in m_held until destruction.
 */
#include "updateserver.h"

#include <memory>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The slow route writes 4096 bytes every 20 ms, so a 10000-byte installer goes out as 4096, 4096
// and 1808 bytes over about 60 ms.
constexpr qsizetype slowChunk = 4096;
constexpr int slowIntervalMs = 20;

} // namespace

UpdateServer::UpdateServer()
{
    // Created without a parent so it can move threads; everything setUp makes hangs off it, and
    // blocking on setUp means the port is set before the constructor returns.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context, [this] { setUp(); }, Qt::BlockingQueuedConnection);
}

UpdateServer::~UpdateServer()
{
    // Held responders and the server, with its sockets and timers, are destroyed in their own
    // thread before it is stopped.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_held.clear();
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void UpdateServer::setUp()
{
    m_server = new QHttpServer(m_context);

    m_server->route("/api/app/checkupdate", [this](const QHttpServerRequest &request) {
        QMutexLocker lock(&m_mutex);
        m_checkRequests << request.url().query(QUrl::FullyEncoded) + QLatin1Char('|')
                + QString::fromLatin1(request.value("User-Agent"));
        return QHttpServerResponse("application/json", m_checkBody);
    });

    m_server->route("/files/setup.exe", [this](const QHttpServerRequest &request) {
        QMutexLocker lock(&m_mutex);
        m_installerRequests << QString::fromLatin1(request.value("User-Agent"));
        return QHttpServerResponse("application/octet-stream", m_installer);
    });

    m_server->route("/held/setup.exe", [this](const QHttpServerRequest &request) {
        QMutexLocker lock(&m_mutex);
        m_installerRequests << QString::fromLatin1(request.value("User-Agent"));
        return QHttpServerResponse("application/octet-stream", m_installer);
    });

    // One handler serves all three signature paths; an empty but non-null body is still served as
    // an empty file, and only a null one gives 404.
    for (const char *route :
         { "/files/setup.exe.sig", "/slow/setup.exe.sig", "/missing/setup.exe.sig" }) {
        m_server->route(QString::fromLatin1(route), [this](const QHttpServerRequest &request) {
            QMutexLocker lock(&m_mutex);
            m_signatureRequests << request.url().path() + QLatin1Char('|')
                    + QString::fromLatin1(request.value("User-Agent"));
            if (m_signatureFile.isNull())
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("text/plain", m_signatureFile);
        });
    }

    m_server->route("/held/setup.exe.sig",
                    [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                        {
                            QMutexLocker lock(&m_mutex);
                            m_signatureRequests << request.url().path() + QLatin1Char('|')
                                    + QString::fromLatin1(request.value("User-Agent"));
                        }
                        // Keeping the responder without writing to it leaves the request open, so
                        // the client waits until it cancels or times out.
                        m_held.push_back(
                            std::make_shared<QHttpServerResponder>(std::move(responder)));
                    });

    m_server->route("/missing/setup.exe", [this](const QHttpServerRequest &request) {
        QMutexLocker lock(&m_mutex);
        m_installerRequests << QString::fromLatin1(request.value("User-Agent"));
        return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    });

    m_server->route("/slow/setup.exe",
                    [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                        QByteArray body;
                        {
                            QMutexLocker lock(&m_mutex);
                            m_installerRequests << QString::fromLatin1(request.value("User-Agent"));
                            // Copied under the lock, so the stream keeps one fixed body even if
                            // setInstaller runs during the download.
                            body = m_installer;
                        }
                        auto shared = std::make_shared<QHttpServerResponder>(std::move(responder));
                        // The QPointer becomes null once the socket is deleted, for instance after
                        // the client drops the connection, and the timer, parented to the socket,
                        // goes with it.
                        QPointer<QTcpSocket> socket = shared->socket();
                        shared->writeStatusLine();
                        shared->writeHeader("Content-Type", "application/octet-stream");
                        shared->writeHeader("Content-Length", QByteArray::number(body.size()));
                        auto *timer = new QTimer(socket);
                        auto sent = std::make_shared<qsizetype>(0);
                        QObject::connect(timer, &QTimer::timeout, timer,
                                         [shared, socket, timer, body, sent] {
                                             // Stops on a lost socket or once every byte is sent;
                                             // the counter is shared so it persists across timer
                                             // calls.
                                             if (!socket || *sent >= body.size()) {
                                                 timer->stop();
                                                 return;
                                             }
                                             const QByteArray chunk = body.mid(*sent, slowChunk);
                                             *sent += chunk.size();
                                             shared->writeBody(chunk);
                                         });
                        timer->start(slowIntervalMs);
                    });

    m_port = m_server->listen(QHostAddress::LocalHost, 0);
}

QString UpdateServer::serviceBase() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

QString UpdateServer::fileUrl(const char *route) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2/setup.exe").arg(m_port).arg(QLatin1String(route));
}

void UpdateServer::setCheckBody(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_checkBody = body;
}

void UpdateServer::setInstaller(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_installer = body;
}

QByteArray UpdateServer::installer() const
{
    QMutexLocker lock(&m_mutex);
    return m_installer;
}

void UpdateServer::setSignatureFile(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_signatureFile = body;
}

QStringList UpdateServer::signatureRequests() const
{
    // Returns a copy made under the lock, so the test reads a stable list while the server thread
    // keeps appending.
    QMutexLocker lock(&m_mutex);
    return m_signatureRequests;
}

QStringList UpdateServer::checkRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_checkRequests;
}

QStringList UpdateServer::installerRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_installerRequests;
}
