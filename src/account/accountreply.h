#pragma once

#include <optional>
#include <QJsonObject>
#include <QString>

class QNetworkReply;

namespace AccountReply {

// The reply's error text with its request address cut down to the path:
// account addresses carry the token, the password or the SMS code.
QString errorText(const QNetworkReply *reply);

// The body as a JSON object, or nothing when it is not one.
std::optional<QJsonObject> object(const QByteArray &body);

} // namespace AccountReply
