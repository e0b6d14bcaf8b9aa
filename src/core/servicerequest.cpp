/*
 * Builds the service's requests. endpoint() joins the configured base with a path and an encoded
 * query, and get() and post() wrap that address in a request with the User-Agent of the given
 * agent family.
 */
#include "servicerequest.h"

#include "servicesettings.h"

namespace ServiceRequest {

QString encodeQuery(const QueryItems &items)
{
    // Servers misread a bare "+", "&" or "%": every key and value is
    // percent-encoded as one whole value.
    QStringList parts;
    for (const auto &[key, value] : items) {
        // toPercentEncoding leaves only letters, digits and "-._~" unescaped. So "a+b&c" goes out
        // as "a%2Bb%26c", and a space as "%20".
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key) + '='
                                     + QUrl::toPercentEncoding(value));
    }
    return parts.join(QLatin1Char('&'));
}

QUrl endpoint(const QString &path, const QueryItems &items)
{
    // The path is appended as text, so it needs its own leading "/". The base never ends in one.
    QUrl url(ServiceSettings::serviceBase() + path);
    if (!items.isEmpty())
        url.setQuery(encodeQuery(items), QUrl::StrictMode);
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
    return {};
}

QNetworkRequest get(const QUrl &url, Agent agent)
{
    QNetworkRequest request(url);
    const QByteArray ua = userAgent(agent);
    // Agent::None yields an empty value, and then no User-Agent header is set here.
    if (!ua.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, ua);
    return request;
}

QNetworkRequest get(const QString &path, const QueryItems &items, Agent agent)
{
    return get(endpoint(path, items), agent);
}

QNetworkRequest post(const QString &path, const QueryItems &items, Agent agent)
{
    QNetworkRequest request = get(endpoint(path, items), agent);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

} // namespace ServiceRequest
