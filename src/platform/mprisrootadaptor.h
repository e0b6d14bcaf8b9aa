/*
 * Declares the root MPRIS interface as constant D-Bus properties and two slots, attached to
 * MprisMediaControls as its parent.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisMediaControls;

// org.mpris.MediaPlayer2: who the player is, and raising or quitting it.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit CONSTANT)
    Q_PROPERTY(bool CanRaise READ canRaise CONSTANT)
    Q_PROPERTY(bool HasTrackList READ hasTrackList CONSTANT)
    Q_PROPERTY(QString Identity READ identity CONSTANT)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry CONSTANT)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes CONSTANT)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes CONSTANT)

public:
    explicit MprisRootAdaptor(MprisMediaControls *controls);

    // Quit and Raise are offered but only forwarded as signals; whether the window rises or the
    // program ends is up to whoever handles them.
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // No TrackList interface is exported, so this stays false.
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    // The player plays the service's songs only.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    MprisMediaControls *m_controls;
};
