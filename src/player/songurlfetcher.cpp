/*
 * Turns a song hash into a stream address with one GET to the service and hands the first entry of
 * the reply's "url" array to a callback.
 */
#include "songurlfetcher.h"

#include "core/logging.h"
#include "core/servicereply.h"
#include "core/servicerequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace SongUrlFetcher {

void fetch(QNetworkAccessManager *network, QObject *context, const QString &songhash,
           std::function<void(const QString &url)> callback)
{
    QNetworkReply *reply = network->get(
        ServiceRequest::get(QStringLiteral("/song/url"), { { QStringLiteral("hash"), songhash } }));
    // A failed transfer is only logged; the callback still runs, with what address() reads.
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, callback = std::move(callback)] {
                         reply->deleteLater();
                         const ServiceReply result = ServiceReply::readObject(reply);
                         if (result.failedInTransfer())
                             qCWarning(lcPlayer) << "请求失败:" << result.errorText();
                         callback(address(result));
                     });
}

QString address(const ServiceReply &result)
{
    // Out of range, QJsonArray::at gives an undefined value, so a missing or empty array yields an
    // empty text.
    return result.object().value(QLatin1String("url")).toArray().at(0).toString();
}

} // namespace SongUrlFetcher
