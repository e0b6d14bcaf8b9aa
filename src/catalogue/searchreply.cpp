#include "searchreply.h"

#include "core/logging.h"
#include "core/servicereply.h"

std::optional<QJsonObject> SearchReply::successfulObject(QNetworkReply *reply,
                                                         const char *codeLabel)
{
    const ServiceReply result = ServiceReply::readObject(reply, ServiceReply::Failure::Errcode);
    switch (result.kind()) {
    case ServiceReply::Kind::Ok:
        return result.object();
    case ServiceReply::Kind::NetworkError:
    case ServiceReply::Kind::HttpError:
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
