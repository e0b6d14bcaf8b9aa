#pragma once

#include <optional>
#include <QJsonObject>

class QNetworkReply;

namespace SearchReply {

// The reply's JSON object when the request succeeded, the body parsed and its
// "errcode" is 0; otherwise logs why (the code after `codeLabel`) and gives nothing.
std::optional<QJsonObject> successfulObject(QNetworkReply *reply, const char *codeLabel);

} // namespace SearchReply
