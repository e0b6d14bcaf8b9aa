#include "accountreplies.h"

#include "core/servicereply.h"

#include <QCoreApplication>

namespace AccountReplies {

namespace {

// The userid of a login reply in decimal, or empty when it is missing or not
// a positive whole number. Read wide: ids beyond the 32-bit range stay intact.
QString useridOf(const QJsonValue &value)
{
    bool ok = value.isDouble();
    qint64 id = value.toInteger(0);
    if (value.isString())
        id = value.toString().toLongLong(&ok);
    return ok && id > 0 ? QString::number(id) : QString();
}

} // namespace

std::optional<LoginRecord> login(const QJsonObject &data)
{
    LoginRecord record;
    record.token = data.value(QLatin1String("token")).toString();
    record.userid = useridOf(data.value(QLatin1String("userid")));
    if (record.token.isEmpty() || record.userid.isEmpty())
        return std::nullopt;
    record.nickname = data.value(QLatin1String("nickname")).toString();
    record.avatarUrl = data.value(QLatin1String("pic")).toString();
    record.isVip = data.value(QLatin1String("is_vip")).toInt() == 1;
    record.vipType = data.value(QLatin1String("vip_type")).toInt();
    record.vipToken = data.value(QLatin1String("vip_token")).toString();
    return record;
}

CaptchaAnswer captcha(const ServiceReply &result)
{
    if (result.isOk())
        return { true, QCoreApplication::translate("AccountReplies", "验证码已发送") };
    if (result.kind() != ServiceReply::Kind::ServiceError)
        return { false, failureText(result) };
    // An explicit code 0 counts as sent too: a reply with neither does not
    // say that a message went out.
    const QJsonValue code = result.object().value(QLatin1String("error_code"));
    if (code.isDouble() && code.toInt() == 0)
        return { true, QCoreApplication::translate("AccountReplies", "验证码已发送") };
    QString message = result.errorText();
    if (message.isEmpty())
        message = code.isDouble()
            ? QCoreApplication::translate("AccountReplies", "发送失败 (错误码: %1)")
                  .arg(code.toInt())
            : QCoreApplication::translate("AccountReplies", "发送失败: 服务器未确认发送");
    return { false, message };
}

QString failureText(const ServiceReply &result)
{
    return result.failedInTransfer()
        ? QCoreApplication::translate("AccountReplies", "网络错误: %1").arg(result.errorText())
        : QCoreApplication::translate("AccountReplies", "服务器返回数据格式错误");
}

} // namespace AccountReplies
