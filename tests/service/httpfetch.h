#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

// Blocking HTTP for the service tests: sends one request through a
// QNetworkAccessManager and waits for its end (or the time limit).
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool timedOut = false;
    qint64 elapsedMs = 0;

    QJsonObject json() const;
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// The value at a dotted path such as "data.info.0.trans_param.union_cover"
// (numbers index arrays); undefined when it is not there.
QJsonValue jsonAt(const QJsonValue &root, const QString &path);

namespace HttpFetch {

Fetched get(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers = {},
            int timeoutMs = 30000);
// An empty body unless one is given (sent as form fields).
Fetched post(const QUrl &url, int timeoutMs = 30000, const QByteArray &body = QByteArray());
// base + path + "?" + the items, each value percent-encoded whole.
QUrl url(const QString &base, const QString &path,
         const QList<QPair<QString, QString>> &query = {});

} // namespace HttpFetch
