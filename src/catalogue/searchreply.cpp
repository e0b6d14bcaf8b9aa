/*
 * Holds the parsing shared by the search objects: successfulObject reduces a reply to its JSON
 * object or nothing, logging why, and page and hotKeywords turn that object into the lists the
 * views bind to, with songs mapped through SongMaps.
 */
#include "searchreply.h"

#include "core/logging.h"
#include "core/servicereply.h"
#include "songmaps.h"

#include <QJsonArray>

std::optional<QJsonObject> SearchReply::successfulObject(QNetworkReply *reply,
                                                         const char *codeLabel)
{
    // Reads the body with the errcode rule, so the overload below sees a non-zero errcode as
    // ServiceError.
    return successfulObject(ServiceReply::readObject(reply, ServiceReply::Failure::Errcode),
                            codeLabel);
}

std::optional<QJsonObject> SearchReply::successfulObject(const ServiceReply &result,
                                                         const char *codeLabel)
{
    switch (result.kind()) {
    case ServiceReply::Kind::Ok:
        return result.object();
    case ServiceReply::Kind::NetworkError:
    case ServiceReply::Kind::HttpError:
        // Transport and HTTP failures share one warning; an unparsable body is only a debug line.
        qCWarning(lcCatalogue).noquote() << "Network error:" << result.errorText();
        break;
    case ServiceReply::Kind::NotJson:
        qCDebug(lcCatalogue) << "Failed to parse JSON";
        break;
    case ServiceReply::Kind::ServiceError:
        qCWarning(lcCatalogue) << codeLabel << result.code();
        break;
    }
    return std::nullopt;
}

SearchReply::Page SearchReply::page(const QJsonObject &root)
{
    Page result;
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    // A missing total reads as 0, which leaves SearchComplex with no further pages.
    result.total = data.value(QLatin1String("total")).toInt();
    const QJsonArray info = data.value(QLatin1String("info")).toArray();
    result.items.reserve(info.size());
    for (const QJsonValue &song : info)
        result.items.append(SongMaps::fromSearchResult(song.toObject()));
    return result;
}

QVariantList SearchReply::hotKeywords(const QJsonObject &root)
{
    QVariantList items;
    const QJsonArray list
        = root.value(QLatin1String("data")).toObject().value(QLatin1String("list")).toArray();
    // Only the first entry's keywords are used; with no entries the result is empty.
    if (list.isEmpty())
        return items;
    const QJsonArray keywords = list.first().toObject().value(QLatin1String("keywords")).toArray();
    for (const QJsonValue &entry : keywords) {
        items.append(
            QVariantMap { { QStringLiteral("keyword"),
                            entry.toObject().value(QLatin1String("keyword")).toString() } });
    }
    return items;
}
