/*
 * Runs a local HTTP server on its own thread that answers the lyric search and lyric content
 * routes from two tables the test fills in. The constructor starts the thread and blocks until
 * run() has bound a port, so base() is usable once construction returns. Each request is logged,
 * then answered by looking up one query value. The mutex guards the tables and the log, which the
 * test thread and the server thread share.
 */
#include "scriptedlyricserver.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUrlQuery>

ScriptedLyricServer::ScriptedLyricServer()
{
    start();
    // Waits for run() to release the semaphore after listen(), so m_port is set before anyone
    // reads base().
    m_ready.acquire();
}

ScriptedLyricServer::~ScriptedLyricServer()
{
    // quit() ends exec() in run(); wait() lets the QHttpServer on that thread's stack go away
    // before the members it reads.
    quit();
    wait();
}

QString ScriptedLyricServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

void ScriptedLyricServer::setSearchReply(const QString &hash, const QByteArray &body, int status)
{
    QMutexLocker lock(&m_mutex);
    m_search.insert(hash, Reply { body, status });
}

void ScriptedLyricServer::setContentReply(const QString &id, const QByteArray &body, int status)
{
    QMutexLocker lock(&m_mutex);
    m_content.insert(id, Reply { body, status });
}

void ScriptedLyricServer::serveLyric(const QString &hash, const QString &krc)
{
    const QString id = QStringLiteral("id-") + hash;
    const QJsonObject candidate { { QStringLiteral("id"), id },
                                  { QStringLiteral("accesskey"), QStringLiteral("key") } };
    const QJsonObject search { { QStringLiteral("candidates"), QJsonArray { candidate } } };
    setSearchReply(hash, QJsonDocument(search).toJson());
    const QJsonObject content { { QStringLiteral("decodeContent"), krc } };
    setContentReply(id, QJsonDocument(content).toJson());
}

QStringList ScriptedLyricServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void ScriptedLyricServer::run()
{
    QHttpServer server;
    auto answer = [this](const QHttpServerRequest &request, const QHash<QString, Reply> &table,
                         const QString &key) {
        const QUrlQuery query(request.url());
        QMutexLocker lock(&m_mutex);
        // Logged before the lookup, so requests answered with 404 are listed too; the decoded
        // query shows values as plain text.
        m_requests << request.url().path() + QLatin1Char('?') + query.query(QUrl::FullyDecoded);
        // Only the one named item picks the reply; other items such as accesskey are logged but
        // never matched.
        const auto it = table.constFind(query.queryItemValue(key, QUrl::FullyDecoded));
        if (it == table.constEnd())
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        return QHttpServerResponse(QByteArrayLiteral("application/json"), it->body,
                                   static_cast<QHttpServerResponse::StatusCode>(it->status));
    };
    server.route(QStringLiteral("/api/search/lyric"), [&](const QHttpServerRequest &request) {
        return answer(request, m_search, QStringLiteral("hash"));
    });
    server.route(QStringLiteral("/api/lyric"), [&](const QHttpServerRequest &request) {
        return answer(request, m_content, QStringLiteral("id"));
    });
    // Port 0 lets the system pick a free port, and listen() returns the one bound.
    m_port = server.listen(QHostAddress::LocalHost, 0);
    m_ready.release();
    exec();
}
