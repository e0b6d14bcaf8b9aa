#pragma once

#include "httpexchange.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace MusicService {

// The service's reply forms. Success carries both families' markers
// ("status" 1 and "errcode" 0); the failure form carries both families'
// failure fields, so every caller recognises it whatever it reads.
namespace ApiReplies {

enum Code {
    MissingParameter = 1001,
    InvalidParameter = 1002,
    NotFound = 1004,
    WrongCode = 20010,
    CodeExpired = 20011,
    TooManyAttempts = 20012,
    BadMobile = 20013,
    WrongPassword = 20014,
    BadToken = 20018,
    NoAccess = 20020,
};

inline HttpReply ok(const QJsonValue &data, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("status"), 1);
    extra.insert(QStringLiteral("errcode"), 0);
    extra.insert(QStringLiteral("error_code"), 0);
    extra.insert(QStringLiteral("error"), QString());
    extra.insert(QStringLiteral("data"), data);
    return HttpReply::json(extra);
}

// An empty message leaves "message" and "error" out of the reply.
inline HttpReply failure(int code, const QString &message)
{
    QJsonObject o { { QStringLiteral("status"), 0 },
                    { QStringLiteral("errcode"), code },
                    { QStringLiteral("error_code"), code } };
    if (!message.isEmpty()) {
        o.insert(QStringLiteral("message"), message);
        o.insert(QStringLiteral("error"), message);
    }
    return HttpReply::json(o);
}

inline HttpReply missing(const QString &name)
{
    return failure(MissingParameter, QStringLiteral("缺少参数: %1").arg(name));
}

inline HttpReply invalid(const QString &name)
{
    return failure(InvalidParameter, QStringLiteral("参数无效: %1").arg(name));
}

} // namespace ApiReplies

} // namespace MusicService
