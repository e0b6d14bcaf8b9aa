#pragma once

#include "platform/desktopnotifications.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class NowPlayingCover;
class PlaylistManager;

// When switched on, a desktop notification with the cover, title and singer
// each time another song becomes current (published as "songNotifier"). It
// waits for the cover's local copy, so that the picture comes with the text.
class SongChangeNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    static constexpr const char *appName = "Mirelo音乐";
    static constexpr const char *appId = "org.mirelo.Mirelo";

    SongChangeNotifier(PlaylistManager *player, NowPlayingCover *cover, QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void enabledChanged();

private:
    void coverSettled();

    PlaylistManager *m_player;
    NowPlayingCover *m_cover;
    DesktopNotifications m_notifications;
    bool m_enabled = false;
    // The last song that became current; the song playing at start counts.
    QString m_lastSong;
};
