#pragma once

#include "loginrecord.h"

#include <optional>
#include <QJsonObject>
#include <QString>

class ServiceReply;

// What the account replies of the music service say.
namespace AccountReplies {

// The login granted by the "data" of a login or renewal reply; nothing when
// it lacks the token or a positive userid.
std::optional<LoginRecord> login(const QJsonObject &data);

struct CaptchaAnswer
{
    bool sent = false;
    QString message;
};
// Whether the SMS code went out, and the text shown for it.
CaptchaAnswer captcha(const ServiceReply &result);

// The failure text of a reply that failed before the service could answer.
QString failureText(const ServiceReply &result);

} // namespace AccountReplies
