#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QTcpSocket;
class QHttpServerRequest;

namespace MusicService {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request, copied out of the server's request object so it can be
// answered later (after a delay, or while a body streams).
struct ApiRequest
{
    QByteArray method; // "GET", "POST", "HEAD", ...
    QString path;
    QString endpoint; // the path below "/api/"
    QUrlQuery query;
    HeaderList headers;
    QHostAddress remote;
    bool keepAlive = true;

    static ApiRequest from(const QHttpServerRequest &request);

    bool has(const QString &name) const { return query.hasQueryItem(name); }
    // Percent-decoded value, taken whole ("+" stays "+").
    QString param(const QString &name) const;
    QByteArray header(const QByteArray &name) const;
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    HeaderList headers;

    static HttpReply json(const QJsonObject &object, int status = 200);
    static HttpReply text(int status, const QByteArray &body,
                          const QByteArray &type = "text/plain; charset=utf-8");
};

namespace HttpWriter {

QByteArray head(int status, const HeaderList &headers);
// Writes a whole reply; closes the connection afterwards unless keepAlive.
void send(QTcpSocket *socket, const HttpReply &reply, bool keepAlive, bool headOnly);

} // namespace HttpWriter

} // namespace MusicService
