/*
 * Builds room-server addresses from the settings. It picks one configured server, switches any
 * host not on this machine to wss, and replaces the path with "/ws" or "/rooms". The TLS
 * configuration adds the room-CA file's certificates to the system roots. The file is read again
 * only when the setting's path changes.
 */
#include "roomaddress.h"

#include "core/logging.h"
#include "core/servicesettings.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

QUrl serverBase(int index = 0)
{
    const QStringList servers = ServiceSettings::roomServers();
    // The index is held to the list's range; for example, index 5 with three servers uses the
    // third.
    QUrl url(servers.value(qBound(0, index, static_cast<int>(servers.size()) - 1)));
    const bool secure
        = url.scheme() == QLatin1String("wss") || !ServiceSettings::isThisMachine(url.host());
    if (!secure || url.scheme() == QLatin1String("wss"))
        return url;
    // Logged once per process, however many addresses are built.
    static bool warned = false;
    if (!warned) {
        qCWarning(lcTogether) << "Room server" << url.host()
                              << "is not on this machine; connecting over wss";
        warned = true;
    }
    url.setScheme(QStringLiteral("wss"));
    return url;
}

QUrl withPath(QUrl url, const QString &leaf)
{
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + leaf);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace

namespace RoomAddress {

int serverCount()
{
    return static_cast<int>(ServiceSettings::roomServers().size());
}

QUrl socketUrl(int index)
{
    return withPath(serverBase(index), QStringLiteral("/ws"));
}

QUrl roomListUrl()
{
    QUrl url = withPath(serverBase(), QStringLiteral("/rooms"));
    // The list follows the socket's security: https when the socket address is wss, http
    // otherwise.
    url.setScheme(url.scheme() == QLatin1String("wss") ? QStringLiteral("https")
                                                       : QStringLiteral("http"));
    return url;
}

QSslConfiguration sslConfiguration()
{
    static QString loadedPath;
    static QList<QSslCertificate> trusted;
    const QString path = ServiceSettings::roomCaFile();
    // The certificates are cached in statics keyed by the setting's path, so the file is not
    // re-read on every connection.
    if (path != loadedPath) {
        loadedPath = path;
        trusted.clear();
        const QList<QSslCertificate> extra = path.isEmpty()
            ? QList<QSslCertificate>()
            : QSslCertificate::fromPath(path, QSsl::Pem);
        if (!path.isEmpty() && extra.isEmpty())
            qCWarning(lcTogether) << "No certificate could be read from the room CA file" << path;
        if (!extra.isEmpty()) {
            // With the system roots included: a list holding only the extra
            // authority would stop Qt from loading the system roots on demand.
            trusted = QSslConfiguration::systemCaCertificates() + extra;
            qCInfo(lcTogether) << "Trusting" << extra.size()
                               << "extra certificate(s) for the room server from" << path;
        }
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // With no readable extra certificate, the default configuration is returned unchanged.
    if (!trusted.isEmpty())
        config.setCaCertificates(trusted);
    return config;
}

} // namespace RoomAddress
