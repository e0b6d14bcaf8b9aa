#pragma once

#include <optional>
#include <QJsonObject>
#include <QVariantList>

class QNetworkReply;
class ServiceReply;

namespace SearchReply {

// The reply's JSON object when the request succeeded, the body parsed and its
// "errcode" is 0; otherwise logs why (the code after `codeLabel`) and gives nothing.
std::optional<QJsonObject> successfulObject(QNetworkReply *reply, const char *codeLabel);
std::optional<QJsonObject> successfulObject(const ServiceReply &result, const char *codeLabel);

// One page of a keyword search: "data.total" and the songs of "data.info".
struct Page
{
    int total = 0;
    QVariantList items;
};
Page page(const QJsonObject &root);

// The keywords of the first entry of "data.list" of a trending-keywords reply.
QVariantList hotKeywords(const QJsonObject &root);

} // namespace SearchReply
