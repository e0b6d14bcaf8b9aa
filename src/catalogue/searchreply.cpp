#include "searchreply.h"

#include "core/logging.h"

#include <QJsonDocument>
#include <QNetworkReply>

std::optional<QJsonObject> SearchReply::successfulObject(QNetworkReply *reply,
                                                         const char *codeLabel)
{
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcCatalogue).noquote() << "Network error:" << reply->errorString();
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isNull()) {
        qCDebug(lcCatalogue) << "Failed to parse JSON";
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const int errorCode = root.value(QLatin1String("errcode")).toInt();
    if (errorCode != 0) {
        qCWarning(lcCatalogue) << codeLabel << errorCode;
        return std::nullopt;
    }
    return root;
}
