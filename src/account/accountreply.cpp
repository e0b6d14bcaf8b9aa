/*
 * errorText strips request addresses and secret query values out of Qt's error string, and object
 * parses a reply body into a JSON object.
 */
#include "accountreply.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrlQuery>

namespace AccountReply {

QString errorText(const QNetworkReply *reply)
{
    QString text = reply->errorString();
    const QUrl url = reply->request().url();
    const QString bare = url.adjusted(QUrl::RemoveQuery).toString();
    // Both the requested address and the reply's final one are scrubbed, in each encoding the
    // error string may use.
    for (const QUrl &address : { url, reply->url() }) {
        for (const auto format : { QUrl::PrettyDecoded, QUrl::FullyEncoded, QUrl::FullyDecoded })
            text.replace(address.toString(format), bare);
        // A secret quoted some other way goes as well.
        const QUrlQuery query(address);
        for (const char *key : { "token", "password", "code" }) {
            const QString value = query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
            if (value.size() < 4) // too short to tell apart from ordinary text
                continue;
            text.replace(value, QStringLiteral("***"));
            // The percent-encoded form goes too, so "pass word" is also removed as "pass%20word".
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(value)),
                         QStringLiteral("***"));
        }
    }
    return text;
}

std::optional<QJsonObject> object(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace AccountReply
