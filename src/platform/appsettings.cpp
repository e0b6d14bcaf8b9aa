/*
 * Keeps the program-wide choices in a JSON object under fixed keys. The constructor loads the file
 * first and then connects every change signal to save, so each setter that changes a value
 * rewrites the whole file. Setters go through assign, which emits only on a real change. Language
 * and cache limit are checked on the way in, both when set and when loaded. Service addresses are
 * only passed through to ServiceSettings, which stores them itself.
 */
#include "appsettings.h"

#include "cachedirectory.h"
#include "core/jsonfile.h"
#include "core/logging.h"
#include "core/servicesettings.h"
#include "interfacelanguage.h"

#include <QJsonObject>

namespace {
const QLatin1String closeToTrayKey("closeToTray");
const QLatin1String startMinimizedKey("startMinimized");
const QLatin1String desktopLyricsKey("desktopLyricsAtStart");
const QLatin1String notificationsKey("songNotifications");
const QLatin1String languageKey("language");
const QLatin1String cacheLimitKey("cacheLimit");
const QLatin1String cacheFolderKey("cacheFolder");
const QLatin1String rendererDriverKey("rendererDriver");
const QLatin1String softwareRendererKey("softwareRenderer");

// Takes the signal as a member-function pointer so one helper serves every setter. An unchanged
// value emits nothing and so causes no save.
template<typename T, typename Signal>
void assign(AppSettings *settings, T &member, const T &value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    emit(settings->*changed)();
}
} // namespace

AppSettings::AppSettings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    // load writes the members directly and emits nothing; the connections made after it mean only
    // later changes are saved.
    load();
    // Every change is written; the signals carry no state of their own.
    for (auto changed :
         { &AppSettings::closeToTrayChanged, &AppSettings::startMinimizedChanged,
           &AppSettings::desktopLyricsAtStartChanged, &AppSettings::songNotificationsChanged,
           &AppSettings::languageChanged, &AppSettings::cacheLimitChanged,
           &AppSettings::cacheFolderChanged, &AppSettings::rendererAnswerChanged })
        connect(this, changed, this, &AppSettings::save);
}

QString AppSettings::defaultFilePath()
{
    return CacheDirectory::filePath(QStringLiteral("app_settings.json"));
}

void AppSettings::setCloseToTray(bool value)
{
    assign(this, m_closeToTray, value, &AppSettings::closeToTrayChanged);
}

void AppSettings::setStartMinimized(bool value)
{
    assign(this, m_startMinimized, value, &AppSettings::startMinimizedChanged);
}

void AppSettings::setDesktopLyricsAtStart(bool value)
{
    assign(this, m_desktopLyricsAtStart, value, &AppSettings::desktopLyricsAtStartChanged);
}

void AppSettings::setSongNotifications(bool value)
{
    assign(this, m_songNotifications, value, &AppSettings::songNotificationsChanged);
}

void AppSettings::setLanguage(const QString &value)
{
    // An unknown value is stored as empty, meaning "follow the system". For example, "fr" becomes
    // "", and nothing is emitted if the language was already empty.
    assign(this, m_language, InterfaceLanguage::isLanguage(value) ? value : QString(),
           &AppSettings::languageChanged);
}

bool AppSettings::languageOverridden() const
{
    return InterfaceLanguage::isOverridden();
}

void AppSettings::setCacheLimit(qint64 bytes)
{
    // Zero is accepted and means no limit; negative values leave the limit and the file unchanged.
    if (bytes >= 0)
        assign(this, m_cacheLimit, bytes, &AppSettings::cacheLimitChanged);
}

void AppSettings::setCacheFolder(const QString &folder)
{
    assign(this, m_cacheFolder, folder, &AppSettings::cacheFolderChanged);
}

void AppSettings::setRendererAnswer(const QString &driver, bool software)
{
    // Driver and software flag are compared and stored together, so a new answer gives one signal
    // and one save.
    if (driver == m_rendererDriver && software == m_softwareRenderer)
        return;
    m_rendererDriver = driver;
    m_softwareRenderer = software;
    emit rendererAnswerChanged();
}

QString AppSettings::serviceBase() const
{
    return ServiceSettings::serviceBase();
}

QString AppSettings::roomServer() const
{
    return ServiceSettings::roomServer();
}

QString AppSettings::roomCaFile() const
{
    return ServiceSettings::roomCaFile();
}

QString AppSettings::setServiceValue(int field, const QString &value)
{
    // The field must lie within ServiceField (0 to 2) before it is cast to ServiceSettings::Key;
    // for example, field 3 gets the "unknown setting" message.
    if (field < ServiceBase || field > RoomCaFile)
        return tr("未知的设置");
    const QString problem = ServiceSettings::store(static_cast<ServiceSettings::Key>(field), value);
    // serviceChanged is not connected to save, since ServiceSettings already kept the value.
    if (problem.isEmpty())
        emit serviceChanged();
    return problem;
}

bool AppSettings::isServiceValueOverridden(int field) const
{
    return field >= ServiceBase && field <= RoomCaFile
        && ServiceSettings::isOverridden(static_cast<ServiceSettings::Key>(field));
}

void AppSettings::load()
{
    const QJsonObject object = JsonFile::read(m_filePath);
    // The current member value is the fallback, so a missing key or a non-bool value keeps the
    // default.
    m_closeToTray = object.value(closeToTrayKey).toBool(m_closeToTray);
    m_startMinimized = object.value(startMinimizedKey).toBool(m_startMinimized);
    m_desktopLyricsAtStart = object.value(desktopLyricsKey).toBool(m_desktopLyricsAtStart);
    m_songNotifications = object.value(notificationsKey).toBool(m_songNotifications);
    // An unknown or missing language leaves m_language as it is.
    if (const QString language = object.value(languageKey).toString();
        InterfaceLanguage::isLanguage(language))
        m_language = language;
    // A negative stored limit is ignored, so the default stays.
    const qint64 limit = object.value(cacheLimitKey).toInteger(m_cacheLimit);
    if (limit >= 0)
        m_cacheLimit = limit;
    // No fallback is given here: a missing key reads as an empty string or false, which match
    // these members' defaults.
    m_cacheFolder = object.value(cacheFolderKey).toString();
    m_rendererDriver = object.value(rendererDriverKey).toString();
    m_softwareRenderer = object.value(softwareRendererKey).toBool();
}

void AppSettings::save() const
{
    const QJsonObject object { { closeToTrayKey, m_closeToTray },
                               { startMinimizedKey, m_startMinimized },
                               { desktopLyricsKey, m_desktopLyricsAtStart },
                               { notificationsKey, m_songNotifications },
                               { languageKey, m_language },
                               { cacheLimitKey, m_cacheLimit },
                               { cacheFolderKey, m_cacheFolder },
                               { rendererDriverKey, m_rendererDriver },
                               { softwareRendererKey, m_softwareRenderer } };
    // A failed write is only logged; the values in memory stay as they were.
    if (!JsonFile::write(m_filePath, object))
        qCWarning(lcPlatform) << "无法保存设置到:" << m_filePath;
}
