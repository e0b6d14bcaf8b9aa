/*
 * Turns a finished network reply, or a body handed on as bytes, into one ServiceReply. Each public
 * reader names the body shape it expects and the endpoint's failure convention, then goes through
 * read() or parseBody(). read() checks the transfer and the HTTP status first and reads the body
 * only when both passed; parse() then decodes the JSON and checks the service's own failure
 * fields. The failure is recorded by fail(), and for replies its text is run through
 * withoutSecrets() before it is kept.
 */
#include "servicereply.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

// The text with every address of the reply cut down to its path, and the
// secret query values masked wherever else they are quoted.
QString withoutSecrets(QString text, const QNetworkReply *reply)
{
    // Both the request address and the reply's final address, which differs after a redirect, are
    // handled. Each full form is replaced by the request address without its query, which keeps
    // scheme, host and path.
    const QUrl url = reply->request().url();
    const QString bare = url.adjusted(QUrl::RemoveQuery).toString();
    for (const QUrl &address : { url, reply->url() }) {
        // QUrl refuses to write a whole address fully decoded: that form is made here.
        const QString encoded = address.toString(QUrl::FullyEncoded);
        // Three spellings are replaced: as Qt writes the address, fully encoded, and fully
        // decoded. Whichever of them the text quotes is caught.
        for (const QString &form :
             { address.toString(), encoded, QUrl::fromPercentEncoding(encoded.toLatin1()) })
            text.replace(form, bare);
        const QUrlQuery query(address);
        // Whole addresses are replaced first. Any value still quoted elsewhere is then masked both
        // decoded and percent-encoded, e.g. a token "ab c1" as "ab c1" and "ab%20c1".
        for (const char *key : { "token", "password", "code" }) {
            const QString value = query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
            if (value.size() < 4) // too short to tell apart from ordinary text
                continue;
            text.replace(value, QStringLiteral("***"));
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(value)),
                         QStringLiteral("***"));
        }
    }
    return text;
}

} // namespace

ServiceReply ServiceReply::readStatus(QNetworkReply *reply)
{
    return read(reply, Shape::Nothing, Failure::None);
}

ServiceReply ServiceReply::readData(QNetworkReply *reply)
{
    return read(reply, Shape::Bytes, Failure::None);
}

ServiceReply ServiceReply::readObject(QNetworkReply *reply, Failure failure)
{
    return read(reply, Shape::Object, failure);
}

ServiceReply ServiceReply::readArray(QNetworkReply *reply)
{
    return read(reply, Shape::Array, Failure::None);
}

ServiceReply ServiceReply::parseObject(const QByteArray &data, Failure failure)
{
    return parseBody(data, Shape::Object, failure);
}

ServiceReply ServiceReply::parseArray(const QByteArray &data)
{
    return parseBody(data, Shape::Array, Failure::None);
}

ServiceReply ServiceReply::parseBody(const QByteArray &data, Shape shape, Failure failure)
{
    ServiceReply result;
    result.m_data = data;
    result.parse(shape, failure);
    return result;
}

ServiceReply ServiceReply::read(QNetworkReply *reply, Shape shape, Failure failure)
{
    ServiceReply result;
    result.m_networkError = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing status attribute becomes 0, and 0 never counts as refused.
    result.m_httpStatus = status.isValid() ? status.toInt() : 0;
    const bool refused
        = status.isValid() && (result.m_httpStatus < 200 || result.m_httpStatus > 299);
    // A transport error with a non-2xx status is reported as HttpError. failedInTransfer() holds
    // either way, while kind() tells a server refusal from a lost connection.
    if (reply->error() != QNetworkReply::NoError) {
        result.fail(refused ? Kind::HttpError : Kind::NetworkError, reply->errorString());
    } else if (refused) {
        // Qt reports 4xx and 5xx itself; a 3xx it did not follow ends without an error.
        const QString reason
            = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // An unfollowed 302 with reason "Found" gives "HTTP 302 Found". With no reason phrase,
        // trimmed() drops the trailing space and leaves "HTTP 302".
        result.fail(Kind::HttpError,
                    QStringLiteral("HTTP %1 %2").arg(result.m_httpStatus).arg(reason).trimmed());
    } else if (shape != Shape::Nothing) {
        // Read only after transfer and status passed, so m_data stays empty on any failed transfer
        // and for Shape::Nothing.
        result.m_data = reply->readAll();
        result.parse(shape, failure);
    }
    if (!result.m_errorText.isEmpty())
        result.m_errorText = withoutSecrets(result.m_errorText, reply);
    return result;
}

void ServiceReply::parse(Shape shape, Failure failure)
{
    if (shape == Shape::Nothing || shape == Shape::Bytes)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_data, &error);
    if (error.error != QJsonParseError::NoError) {
        fail(Kind::NotJson, error.errorString());
        return;
    }
    if (shape == Shape::Array) {
        if (document.isArray())
            m_array = document.array();
        else
            fail(Kind::NotJson, QStringLiteral("not a JSON array"));
        return;
    }
    if (!document.isObject()) {
        fail(Kind::NotJson, QStringLiteral("not a JSON object"));
        return;
    }
    m_object = document.object();
    const QString message = m_object.value(QLatin1String("message")).toString();
    switch (failure) {
    case Failure::None:
        break;
    case Failure::Errcode:
        // m_code is set even when it is 0, and a missing "errcode" reads as 0, which counts as
        // success.
        m_code = m_object.value(QLatin1String("errcode")).toInt();
        if (m_code != 0)
            fail(Kind::ServiceError, message);
        break;
    case Failure::Status:
        // A missing or non-numeric "status" reads as 0 and counts as a refusal. The object stays
        // in m_object either way.
        if (m_object.value(QLatin1String("status")).toInt() != 1) {
            m_code = m_object.value(QLatin1String("error_code")).toInt();
            fail(Kind::ServiceError, message);
        }
        break;
    }
}

void ServiceReply::fail(Kind kind, const QString &text)
{
    m_kind = kind;
    m_errorText = text;
}
