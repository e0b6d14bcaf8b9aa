/*
 * Builds the URLs and requests for the music service. endpoint joins the configured service base
 * with a path and an encoded query. get and post wrap that URL in a QNetworkRequest with the
 * User-Agent of the calling family. post differs from get only by the form content-type header, so
 * parameters always travel in the query.
 */
#include "servicerequest.h"

#include "servicesettings.h"

namespace ServiceRequest {

QString encodeQuery(const QUrlQuery &query)
{
    // QUrlQuery leaves "+" and "&"-like characters that servers would
    // misread; every key and value is percent-encoded as one whole value.
    QStringList parts;
    // FullyDecoded yields the raw text of each item, so it is encoded exactly once here; key "a b"
    // with value "1+2" becomes "a%20b=1%2B2".
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key) + '='
                                     + QUrl::toPercentEncoding(value));
    }
    return parts.join(QLatin1Char('&'));
}

QUrl endpoint(const QString &path, const QUrlQuery &query)
{
    QUrl url(ServiceSettings::serviceBase() + path);
    if (!query.isEmpty())
        url.setQuery(encodeQuery(query), QUrl::StrictMode);
    return url;
}

QUrl songUrlEndpoint(const QUrlQuery &query)
{
    QUrl url = endpoint(QStringLiteral("/song/url"), query);
    // Only the scheme is replaced; host, port, path and query stay those built from the service
    // base.
    url.setScheme(QStringLiteral("http"));
    return url;
}

QByteArray userAgent(Agent agent)
{
    switch (agent) {
    case Agent::Account:
        return QByteArrayLiteral("MyApp/1.0");
    case Agent::Updater:
        return QByteArrayLiteral("MireloMusic/") + QByteArray(MIRELO_VERSION);
    case Agent::None:
        break;
    }
    // Agent::None leaves the result empty, so get() sets no User-Agent header.
    return {};
}

QNetworkRequest get(const QUrl &url, Agent agent)
{
    QNetworkRequest request(url);
    const QByteArray ua = userAgent(agent);
    if (!ua.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, ua);
    return request;
}

QNetworkRequest get(const QString &path, const QUrlQuery &query, Agent agent)
{
    return get(endpoint(path, query), agent);
}

QNetworkRequest post(const QString &path, const QUrlQuery &query, Agent agent)
{
    QNetworkRequest request = get(endpoint(path, query), agent);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

} // namespace ServiceRequest
