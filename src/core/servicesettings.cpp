#include "servicesettings.h"

#include "logging.h"

#include <optional>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

struct Values
{
    QString serviceBase;
    QString roomServer;
    QString roomCaFile;
};

std::optional<Values> &cached()
{
    static std::optional<Values> values;
    return values;
}

QString validated(const QString &raw, const QStringList &schemes, const char *fallback,
                  const char *what)
{
    QString value = raw.trimmed();
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    if (value.isEmpty())
        return QString::fromLatin1(fallback);
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !schemes.contains(url.scheme())) {
        qCWarning(lcApp) << "Ignoring invalid" << what << "setting" << raw << "- using" << fallback;
        return QString::fromLatin1(fallback);
    }
    return value;
}

const Values &values()
{
    auto &slot = cached();
    if (slot)
        return *slot;

    QSettings file(ServiceSettings::settingsFilePath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        qCWarning(lcApp) << "Cannot read settings file" << file.fileName() << "- using defaults";

    QString base = file.value(QStringLiteral("service/base")).toString();
    QString room = file.value(QStringLiteral("service/roomServer")).toString();
    if (qEnvironmentVariableIsSet("MIRELO_SERVICE_BASE"))
        base = qEnvironmentVariable("MIRELO_SERVICE_BASE");
    if (qEnvironmentVariableIsSet("MIRELO_ROOM_SERVER"))
        room = qEnvironmentVariable("MIRELO_ROOM_SERVER");
    QString roomCa = file.value(QStringLiteral("service/roomCaFile")).toString();
    if (qEnvironmentVariableIsSet("MIRELO_ROOM_CA_FILE"))
        roomCa = qEnvironmentVariable("MIRELO_ROOM_CA_FILE");

    Values v;
    v.serviceBase = validated(base, { QStringLiteral("http"), QStringLiteral("https") },
                              ServiceSettings::defaultServiceBase, "service base");
    const QUrl secured = ServiceSettings::secured(QUrl(v.serviceBase));
    if (secured.scheme() != QUrl(v.serviceBase).scheme()) {
        qCWarning(lcApp) << "Service host" << secured.host()
                         << "is not on this machine; connecting over https";
        v.serviceBase = secured.toString(QUrl::FullyEncoded);
    }
    v.roomServer = validated(room, { QStringLiteral("ws"), QStringLiteral("wss") },
                             ServiceSettings::defaultRoomServer, "room server");
    v.roomCaFile = roomCa.trimmed();
    slot = v;
    return *slot;
}

} // namespace

QString ServiceSettings::serviceBase()
{
    return values().serviceBase;
}

QString ServiceSettings::roomServer()
{
    return values().roomServer;
}

QString ServiceSettings::roomCaFile()
{
    return values().roomCaFile;
}

QString ServiceSettings::updateCheckUrl()
{
    return serviceBase() + QStringLiteral("/app/checkupdate");
}

QString ServiceSettings::settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/MireloMusic/mirelo.ini");
}

bool ServiceSettings::isThisMachine(const QString &host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
}

QUrl ServiceSettings::secured(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") || isThisMachine(url.host()))
        return url;
    QUrl upgraded = url;
    upgraded.setScheme(QStringLiteral("https"));
    // An explicit port 80 names plain http's port, not one to speak TLS on.
    if (upgraded.port() == 80)
        upgraded.setPort(-1);
    return upgraded;
}

void ServiceSettings::reload()
{
    cached().reset();
}
