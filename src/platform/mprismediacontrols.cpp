/*
 * Publishes the player on the session bus through MPRIS. The constructor attaches the root and
 * player adaptors, registers the object, claims the service name and only then marks itself
 * published; the destructor undoes both. update() turns each MediaSession into a map of D-Bus
 * property values, keeps it for the adaptors to read, and announces only the entries that differ
 * from the previous map.
 */
#include "mprismediacontrols.h"

#include "core/logging.h"
#include "mprisplayeradaptor.h"
#include "mprisrootadaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

// Maps the status to the MPRIS PlaybackStatus string; Stopped and any value outside the cases fall
// through to "Stopped".
QString statusName(MediaSession::Status status)
{
    switch (status) {
    case MediaSession::Status::Playing:
        return QStringLiteral("Playing");
    case MediaSession::Status::Paused:
        return QStringLiteral("Paused");
    case MediaSession::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString loopName(MediaSession::Loop loop)
{
    switch (loop) {
    case MediaSession::Loop::Track:
        return QStringLiteral("Track");
    case MediaSession::Loop::Playlist:
        return QStringLiteral("Playlist");
    case MediaSession::Loop::None:
        break;
    }
    return QStringLiteral("None");
}

} // namespace

MprisMediaControls::MprisMediaControls(const QDBusConnection &bus, QObject *parent)
    : MediaControls(parent)
    , m_bus(bus)
    , m_properties(propertiesOf(m_session))
{
    // The adaptors are created even when publishing fails below, so property reads and update()
    // still work on an unpublished object; they are Qt children of this object and die with it.
    new MprisRootAdaptor(this);
    m_player = new MprisPlayerAdaptor(this);
    const QString name = QString::fromLatin1(serviceName);
    if (!m_bus.isConnected()) {
        qCInfo(lcPlatform) << "没有 D-Bus 会话总线，系统媒体控制不可用:"
                           << m_bus.lastError().message();
        return;
    }
    if (!m_bus.registerObject(QString::fromLatin1(objectPath), this,
                              QDBusConnection::ExportAdaptors)) {
        qCWarning(lcPlatform) << "无法在 D-Bus 上注册媒体控制对象:" << objectPath;
        return;
    }
    // Not queued: a name that is taken stays with the program holding it.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        qCWarning(lcPlatform) << "D-Bus 名称已被占用，系统媒体控制不可用:" << name;
        // The object is unregistered again so a failed name claim leaves nothing on the bus.
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
        return;
    }
    // Only here does the object count as published; the destructor, update() and announceSeek()
    // all check this flag.
    m_published = true;
}

MprisMediaControls::~MprisMediaControls()
{
    if (!m_published)
        return;
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
    m_bus.unregisterService(QString::fromLatin1(serviceName));
}

QVariantMap MprisMediaControls::propertiesOf(const MediaSession &session)
{
    QVariantMap metadata;
    // Without a song the id is the NoTrack path, and no other metadata entries are added.
    metadata.insert(
        QStringLiteral("mpris:trackid"),
        QVariant::fromValue(QDBusObjectPath(session.trackId.isEmpty() ? QString::fromLatin1(noTrack)
                                                                      : session.trackId)));
    if (!session.trackId.isEmpty()) {
        metadata.insert(QStringLiteral("xesam:title"), session.title);
        if (!session.artists.isEmpty())
            metadata.insert(QStringLiteral("xesam:artist"), session.artists);
        if (!session.album.isEmpty())
            metadata.insert(QStringLiteral("xesam:album"), session.album);
        if (session.lengthUs > 0)
            metadata.insert(QStringLiteral("mpris:length"), session.lengthUs);
        if (session.artUrl.isValid())
            metadata.insert(QStringLiteral("mpris:artUrl"), session.artUrl.toString());
    }
    // CanControl is always true and MinimumRate and MaximumRate are the base class constants, so
    // only session values change between calls.
    return {
        { QStringLiteral("PlaybackStatus"), statusName(session.status) },
        { QStringLiteral("LoopStatus"), loopName(session.loop) },
        { QStringLiteral("Rate"), session.rate },
        { QStringLiteral("Shuffle"), session.shuffle },
        { QStringLiteral("Metadata"), metadata },
        { QStringLiteral("Volume"), session.volume },
        { QStringLiteral("MinimumRate"), minimumRate },
        { QStringLiteral("MaximumRate"), maximumRate },
        { QStringLiteral("CanGoNext"), session.canGoNext },
        { QStringLiteral("CanGoPrevious"), session.canGoPrevious },
        { QStringLiteral("CanPlay"), session.canPlay },
        { QStringLiteral("CanPause"), session.canPause },
        { QStringLiteral("CanSeek"), session.canSeek },
        { QStringLiteral("CanControl"), true },
    };
}

void MprisMediaControls::update(const MediaSession &session)
{
    m_session = session;
    const QVariantMap properties = propertiesOf(session);
    QVariantMap changed;
    // Compares key by key with the last map; a session differing only in volume, say 1.0 to 0.5,
    // yields changed = {Volume: 0.5}. The metadata map compares as one value, so any metadata
    // change resends it whole.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (m_properties.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // The new map is stored even when unpublished, so the adaptors' reads always see the latest
    // session.
    m_properties = properties;
    if (changed.isEmpty() || !m_published)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface name, the changed values and an empty list of
    // invalidated names.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    m_bus.send(signal);
}

void MprisMediaControls::announceSeek(qint64 positionUs)
{
    if (m_published)
        emit m_player->Seeked(positionUs);
}
