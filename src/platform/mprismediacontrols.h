#pragma once

#include "mediacontrols.h"

#include <QDBusConnection>
#include <QVariantMap>

class MprisPlayerAdaptor;

// The media controls of Linux desktops: the MPRIS 2 interfaces on the
// session bus under "org.mpris.MediaPlayer2.mirelo". Every change of a
// session property is announced with PropertiesChanged; the position is read
// when asked.
class MprisMediaControls : public MediaControls
{
    Q_OBJECT

public:
    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.mirelo";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *playerInterface = "org.mpris.MediaPlayer2.Player";
    static constexpr const char *identity = "Mirelo音乐";
    static constexpr const char *desktopEntry = "org.mirelo.Mirelo";
    static constexpr const char *noTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    // Without a connected bus, or when another program holds the name, logs
    // why and stays unpublished.
    explicit MprisMediaControls(const QDBusConnection &bus, QObject *parent = nullptr);
    ~MprisMediaControls() override;

    bool isPublished() const { return m_published; }

    void update(const MediaSession &session) override;
    void announceSeek(qint64 positionUs) override;

    // The player interface's properties but Position, by their D-Bus names.
    QVariantMap playerProperties() const { return m_properties; }
    QString trackId() const { return m_session.trackId; }

private:
    static QVariantMap propertiesOf(const MediaSession &session);

    QDBusConnection m_bus;
    bool m_published = false;
    MediaSession m_session;
    QVariantMap m_properties;
    MprisPlayerAdaptor *m_player = nullptr;
};
