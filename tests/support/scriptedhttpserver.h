#pragma once

#include <memory>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

// What the server answers to one request.
struct ScriptedReply
{
    enum class Kind {
        Answer, // status line, headers and body
        Hang, // keep the connection open and never answer
        Drop, // close the connection without answering
    };

    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;

    static ScriptedReply json(const QByteArray &body, int status = 200, int delayMs = 0);
    static ScriptedReply hang();
    static ScriptedReply drop();
};

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // as sent, still percent-encoded
    QString path; // decoded
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // Fully decoded value of a query item ("" when missing).
    QString queryValue(const QString &key) const;
    // Keys of the query items, in the order sent.
    QStringList queryKeys() const;
};

// A plain HTTP/1.1 server on 127.0.0.1 running in its own thread, answering
// each path with scripted replies and recording every request it receives.
// Unknown paths get 404 with an empty body.
class ScriptedHttpServer
{
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();

    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // Makes this server the music service of the process: the service base
    // becomes baseUrl() + "/api".
    void useAsService() const;

    // The reply for every request on `path` (no queued reply left).
    void setReply(const QString &path, const ScriptedReply &reply);
    // Replies used once each, in order, before the one set with setReply.
    void queueReply(const QString &path, const ScriptedReply &reply);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests();
    // Forgets all replies and requests.
    void reset();

    struct Private;

private:
    std::unique_ptr<Private> d;
};
