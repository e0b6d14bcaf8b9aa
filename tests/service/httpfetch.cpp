/*
 * Sends a single HTTP GET or POST and blocks on a local event loop until the reply finishes or a
 * single-shot timer fires, then copies error, status, body, headers and elapsed time into a
 * Fetched value. Both get and post go through run. It keeps the manager, loop and reply alive only
 * for that call and deletes the reply before returning. Fetched's accessors and jsonAt read that
 * result afterwards, and url builds the address the requests are sent to.
 */
#include "httpfetch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

QJsonObject Fetched::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray Fetched::header(const QByteArray &name) const
{
    // Returns the first header whose name matches regardless of case. An absent header and one
    // sent with an empty value both give an empty array; hasHeader tells these apart.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool Fetched::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonValue jsonAt(const QJsonValue &root, const QString &path)
{
    QJsonValue v = root;
    // SkipEmptyParts drops empty steps, so an empty path returns root unchanged and "a..b" acts
    // like "a.b". Example: "data.info.0.hash" on {"data":{"info":[{"hash":"x"}]}} steps through an
    // object, an array at index 0, then the key, giving "x".
    for (const QString &step : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // A numeric step is an index only when the current value is an array. On an object it
        // falls through and is looked up as a key, so "0" can still name an object member.
        if (isIndex && v.isArray()) {
            if (index >= v.toArray().size())
                return QJsonValue(QJsonValue::Undefined);
            v = v.toArray().at(index);
        } else if (v.isObject() && v.toObject().contains(step)) {
            v = v.toObject().value(step);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return v;
}

namespace HttpFetch {

namespace {

Fetched run(const QByteArray &verb, const QUrl &url,
            const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs,
            const QByteArray &body = QByteArray())
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    if (verb == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = verb == "POST" ? manager.post(request, body) : manager.get(request);
    // One loop serves both ends: the reply's finished signal and the timer's timeout each quit it,
    // whichever comes first.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    Fetched f;
    f.elapsedMs = clock.elapsed();
    // If the reply is still unfinished after the loop, the timer won. Aborting it before error and
    // status are read makes error report the cancellation.
    if (!reply->isFinished()) {
        f.timedOut = true;
        reply->abort();
    }
    f.error = reply->error();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed, so its body stays empty instead of being read from a closed
    // device.
    if (reply->isOpen())
        f.body = reply->readAll();
    f.headers = reply->rawHeaderPairs();
    // Everything needed has been copied into f, so the reply is deleted here, while the manager
    // that created it is still in scope.
    delete reply;
    return f;
}

} // namespace

Fetched get(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs)
{
    return run("GET", url, headers, timeoutMs);
}

Fetched post(const QUrl &url, int timeoutMs, const QByteArray &body)
{
    return run("POST", url, {}, timeoutMs, body);
}

QUrl url(const QString &base, const QString &path, const QList<QPair<QString, QString>> &query)
{
    QString text = base + path;
    for (int i = 0; i < query.size(); ++i) {
        text += QLatin1Char(i == 0 ? '?' : '&')
            + QString::fromLatin1(QUrl::toPercentEncoding(query[i].first)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(query[i].second));
    }
    return QUrl(text, QUrl::StrictMode);
}

} // namespace HttpFetch
