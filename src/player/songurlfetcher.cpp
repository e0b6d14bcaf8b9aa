#include "songurlfetcher.h"

#include "core/logging.h"
#include "core/servicerequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace SongUrlFetcher {

void fetch(QNetworkAccessManager *network, QObject *context, const QString &songhash,
           std::function<void(const QString &url)> callback)
{
    QNetworkReply *reply = network->get(
        ServiceRequest::get(QStringLiteral("/song/url"), { { QStringLiteral("hash"), songhash } }));
    QObject::connect(
        reply, &QNetworkReply::finished, context, [reply, callback = std::move(callback)] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError) {
                qCWarning(lcPlayer) << "请求失败:" << reply->errorString();
                callback(QString());
                return;
            }
            const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
            if (!document.isObject()) {
                callback(QString());
                return;
            }
            callback(document.object().value(QLatin1String("url")).toArray().at(0).toString());
        });
}

} // namespace SongUrlFetcher
