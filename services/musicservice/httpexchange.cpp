/*
 * Turns a server request into a self-contained ApiRequest and writes HttpReply values to a raw
 * socket as HTTP/1.1 text. ApiRequest::from copies the method, decoded path, query, headers and
 * peer address. It also merges url-encoded form fields into the query and decides keep-alive from
 * the Connection header. HttpWriter::head builds the status line and header block. send adds
 * Content-Type, Content-Length and Connection, writes everything at once and closes the connection
 * unless it is kept alive.
 */
#include "httpexchange.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>

namespace MusicService {

ApiRequest ApiRequest::from(const QHttpServerRequest &request)
{
    ApiRequest r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        r.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        r.method = "POST";
        break;
    case QHttpServerRequest::Method::Head:
        r.method = "HEAD";
        break;
    case QHttpServerRequest::Method::Put:
        r.method = "PUT";
        break;
    case QHttpServerRequest::Method::Delete:
        r.method = "DELETE";
        break;
    case QHttpServerRequest::Method::Options:
        r.method = "OPTIONS";
        break;
    default:
        r.method = "OTHER";
        break;
    }
    const QUrl url = request.url();
    r.path = url.path(QUrl::FullyDecoded);
    // "/api/" is five characters, so "/api/search/hot" gives the endpoint "search/hot"; paths
    // outside /api/ leave the endpoint empty.
    if (r.path.startsWith(QLatin1String("/api/")))
        r.endpoint = r.path.mid(5);
    r.query = request.query();
    r.headers = request.headers();
    // Form fields in a POST body count like query items (the query wins).
    if (r.header("content-type").toLower().startsWith("application/x-www-form-urlencoded")
        && !request.body().isEmpty()) {
        QByteArray body = request.body();
        body.replace('+', "%20"); // a form body writes spaces as "+"
        const QUrlQuery form(QString::fromLatin1(body));
        // Form items are taken still percent-encoded and stored that way, so param() decodes form
        // fields and URL items alike.
        for (const auto &item : form.queryItems(QUrl::FullyEncoded)) {
            // Once a name is added, later form items with the same name are skipped too, so only
            // its first form value counts.
            if (!r.query.hasQueryItem(item.first))
                r.query.addQueryItem(item.first, item.second);
        }
    }
    r.remote = request.remoteAddress();
    const QByteArray connection = r.header("connection").toLower();
    // Any Connection value containing "close" turns keep-alive off; a missing header leaves it on.
    r.keepAlive = !connection.contains("close");
    return r;
}

QString ApiRequest::param(const QString &name) const
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QByteArray ApiRequest::header(const QByteArray &name) const
{
    // Linear, case-insensitive search in which the first match wins; an absent header gives an
    // empty array, which callers cannot tell from an empty value.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

HttpReply HttpReply::json(const QJsonObject &object, int status)
{
    HttpReply r;
    r.status = status;
    // contentType keeps the JSON default from the struct.
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

HttpReply HttpReply::text(int status, const QByteArray &body, const QByteArray &type)
{
    HttpReply r;
    r.status = status;
    r.contentType = type;
    r.body = body;
    return r;
}

namespace HttpWriter {

namespace {

const char *reason(int status)
{
    // Codes not listed here get "Unknown" as their phrase, but the numeric status is still
    // written.
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Unknown";
    }
}

} // namespace

QByteArray head(int status, const HeaderList &headers)
{
    // For example, status 404 gives "HTTP/1.1 404 Not Found\r\n".
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // The blank line ends the header block, and any body follows straight after it.
    out += "\r\n";
    return out;
}

void send(QTcpSocket *socket, const HttpReply &reply, bool keepAlive, bool headOnly)
{
    if (!socket)
        return;
    HeaderList headers = reply.headers;
    // Content-Type goes first and is left out entirely when the type is empty.
    if (!reply.contentType.isEmpty())
        headers.prepend({ "Content-Type", reply.contentType });
    // Content-Length is the full body size even for HEAD, where the body itself is not sent.
    headers.append({ "Content-Length", QByteArray::number(reply.body.size()) });
    headers.append({ QByteArray("Connection"), QByteArray(keepAlive ? "keep-alive" : "close") });
    QByteArray bytes = head(reply.status, headers);
    if (!headOnly)
        bytes += reply.body;
    socket->write(bytes);
    // disconnectFromHost lets Qt finish writing the buffered bytes before the connection closes.
    if (!keepAlive)
        socket->disconnectFromHost();
}

} // namespace HttpWriter

} // namespace MusicService
