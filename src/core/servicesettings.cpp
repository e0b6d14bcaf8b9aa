/*
 * Resolves the service base, the room server list and the room CA file once, then caches them
 * until reload(). values() reads the INI settings file and lets each set environment variable
 * replace its file value. It then checks each address against the allowed schemes, falling back to
 * the built-in defaults, and forces https for a service host off this machine. problemWith() and
 * store() check and write what the user enters, and store() calls reload() so the next getter sees
 * the new file.
 */
#include "servicesettings.h"

#include "logging.h"

#include <algorithm>
#include <optional>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QUrl>

namespace {

struct Values
{
    QString serviceBase;
    QString roomServer;
    QString roomCaFile;
};

// The cache is empty until values() fills it, and empty again after reload().
std::optional<Values> &cached()
{
    static std::optional<Values> values;
    return values;
}

const QStringList serviceSchemes { QStringLiteral("http"), QStringLiteral("https") };
const QStringList roomSchemes { QStringLiteral("ws"), QStringLiteral("wss") };

QString trimmedAddress(const QString &raw)
{
    QString value = raw.trimmed();
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

bool isAcceptable(const QString &value, const QStringList &schemes)
{
    const QUrl url(value, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme());
}

const char *keyName(ServiceSettings::Key key)
{
    switch (key) {
    case ServiceSettings::Key::ServiceBase:
        return "service/base";
    case ServiceSettings::Key::RoomServer:
        return "service/roomServer";
    case ServiceSettings::Key::RoomCaFile:
        return "service/roomCaFile";
    }
    return "";
}

const char *variableName(ServiceSettings::Key key)
{
    switch (key) {
    case ServiceSettings::Key::ServiceBase:
        return "MIRELO_SERVICE_BASE";
    case ServiceSettings::Key::RoomServer:
        return "MIRELO_ROOM_SERVER";
    case ServiceSettings::Key::RoomCaFile:
        return "MIRELO_ROOM_CA_FILE";
    }
    return "";
}

// Several room server addresses, comma-separated: each one must be acceptable.
QStringList addressList(const QString &raw)
{
    QStringList items;
    for (const QString &item : raw.split(QLatin1Char(','))) {
        const QString address = trimmedAddress(item);
        if (!address.isEmpty())
            items.append(address);
    }
    return items;
}

bool isAcceptableList(const QString &raw, const QStringList &schemes)
{
    const QStringList items = addressList(raw);
    // An empty list passes, so a blank room setting counts as acceptable here. values() then joins
    // it to an empty string and falls back to the default.
    return std::all_of(items.cbegin(), items.cend(),
                       [&schemes](const QString &item) { return isAcceptable(item, schemes); });
}

// QSettings reads an unquoted "a, b" of the file as a list.
QString fileText(const QSettings &file, ServiceSettings::Key key)
{
    const QVariant value = file.value(QLatin1String(keyName(key)));
    // Joining with a comma turns such a list back into one text for addressList() to split again.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}

QString validated(const QString &raw, const QStringList &schemes, const char *fallback,
                  const char *what)
{
    const QString value = trimmedAddress(raw);
    // A blank setting takes the default silently; only a malformed one is logged.
    if (value.isEmpty())
        return QString::fromLatin1(fallback);
    if (!isAcceptable(value, schemes)) {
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

    QString base = file.value(QLatin1String(keyName(ServiceSettings::Key::ServiceBase))).toString();
    QString room = fileText(file, ServiceSettings::Key::RoomServer);
    // A set variable wins over the file even when empty, and an empty value then yields the
    // default.
    if (qEnvironmentVariableIsSet("MIRELO_SERVICE_BASE"))
        base = qEnvironmentVariable("MIRELO_SERVICE_BASE");
    if (qEnvironmentVariableIsSet("MIRELO_ROOM_SERVER"))
        room = qEnvironmentVariable("MIRELO_ROOM_SERVER");
    QString roomCa
        = file.value(QLatin1String(keyName(ServiceSettings::Key::RoomCaFile))).toString();
    if (qEnvironmentVariableIsSet("MIRELO_ROOM_CA_FILE"))
        roomCa = qEnvironmentVariable("MIRELO_ROOM_CA_FILE");

    Values v;
    v.serviceBase
        = validated(base, serviceSchemes, ServiceSettings::defaultServiceBase, "service base");
    const QUrl secured = ServiceSettings::secured(QUrl(v.serviceBase));
    if (secured.scheme() != QUrl(v.serviceBase).scheme()) {
        qCWarning(lcApp) << "Service host" << secured.host()
                         << "is not on this machine; connecting over https";
        v.serviceBase = secured.toString(QUrl::FullyEncoded);
    }
    // A list whose every entry passes is kept in normalised form. Otherwise the whole text goes to
    // validated(), which keeps it only if it passes as one single address and else logs and
    // returns the default.
    v.roomServer = isAcceptableList(room, roomSchemes)
        ? addressList(room).join(QLatin1Char(','))
        : validated(room, roomSchemes, ServiceSettings::defaultRoomServer, "room server");
    if (v.roomServer.isEmpty())
        v.roomServer = QString::fromLatin1(ServiceSettings::defaultRoomServer);
    // The CA file is only trimmed here; problemWith() checks that it exists and holds a
    // certificate when it is stored.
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

QStringList ServiceSettings::roomServers()
{
    // roomServer() is never empty, so this list always holds at least one address.
    return values().roomServer.split(QLatin1Char(','));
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

QString ServiceSettings::problemWith(Key key, const QString &value)
{
    const QString trimmed = key == Key::RoomCaFile ? value.trimmed() : trimmedAddress(value);
    // An empty value is never a problem, and store() then removes the key so the default applies.
    if (trimmed.isEmpty())
        return {};
    switch (key) {
    case Key::ServiceBase:
        return isAcceptable(trimmed, serviceSchemes)
            ? QString()
            : tr("请输入以 http:// 或 https:// 开头的完整地址");
    case Key::RoomServer:
        return isAcceptableList(trimmed, roomSchemes)
            ? QString()
            : tr("请输入以 ws:// 或 wss:// 开头的完整地址，多个地址用逗号分隔");
    case Key::RoomCaFile:
        if (!QFileInfo(trimmed).isFile())
            return tr("找不到该证书文件");
        return QSslCertificate::fromPath(trimmed, QSsl::Pem).isEmpty()
            ? tr("该文件中没有 PEM 格式的证书")
            : QString();
    }
    return {};
}

QString ServiceSettings::store(Key key, const QString &value)
{
    const QString problem = problemWith(key, value);
    if (!problem.isEmpty())
        return problem;
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    QString trimmed = key == Key::RoomCaFile ? value.trimmed() : trimmedAddress(value);
    if (key == Key::RoomServer)
        trimmed = addressList(trimmed).join(QLatin1Char(','));
    if (trimmed.isEmpty())
        file.remove(QLatin1String(keyName(key)));
    else
        file.setValue(QLatin1String(keyName(key)), trimmed);
    // sync() writes at once, so status() reports a write failure before the cache is dropped.
    file.sync();
    if (file.status() != QSettings::NoError) {
        qCWarning(lcApp) << "Cannot write settings file" << file.fileName();
        return tr("无法写入设置文件");
    }
    reload();
    return {};
}

bool ServiceSettings::isOverridden(Key key)
{
    // Only whether the variable is set matters. store() still writes the file, but values() keeps
    // using the variable.
    return qEnvironmentVariableIsSet(variableName(key));
}
