#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// The listener's choices for the program as a whole, kept across runs in
// "app_settings.json" in the cache folder: what closing the main window does,
// how the program starts, song-change notifications, the interface language
// and the size and place
// of the song cache. Each change is written at once. The settings page also
// reaches the service addresses through it, which ServiceSettings keeps in
// its own file.
class AppSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool closeToTray READ closeToTray WRITE setCloseToTray NOTIFY closeToTrayChanged)
    Q_PROPERTY(bool startMinimized READ startMinimized WRITE setStartMinimized NOTIFY
                   startMinimizedChanged)
    Q_PROPERTY(bool desktopLyricsAtStart READ desktopLyricsAtStart WRITE setDesktopLyricsAtStart
                   NOTIFY desktopLyricsAtStartChanged)
    Q_PROPERTY(bool songNotifications READ songNotifications WRITE setSongNotifications NOTIFY
                   songNotificationsChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool languageOverridden READ languageOverridden CONSTANT)
    Q_PROPERTY(QString serviceBase READ serviceBase NOTIFY serviceChanged)
    Q_PROPERTY(QString roomServer READ roomServer NOTIFY serviceChanged)
    Q_PROPERTY(QString roomCaFile READ roomCaFile NOTIFY serviceChanged)

public:
    // The service settings the page edits, as ServiceSettings::Key.
    enum ServiceField { ServiceBase, RoomServer, RoomCaFile };
    Q_ENUM(ServiceField)

    static constexpr qint64 mebibyte = 1024 * 1024;
    static constexpr qint64 defaultCacheLimit = 2048 * mebibyte;

    // Reads filePath; a missing or damaged file gives the defaults.
    explicit AppSettings(const QString &filePath = defaultFilePath(), QObject *parent = nullptr);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // Closing the main window hides it in the tray (true) or quits.
    bool closeToTray() const { return m_closeToTray; }
    // Starts in the tray as with --minimized.
    bool startMinimized() const { return m_startMinimized; }
    bool desktopLyricsAtStart() const { return m_desktopLyricsAtStart; }
    bool songNotifications() const { return m_songNotifications; }
    // "zh", "en", or empty to follow the system; read at start (see
    // InterfaceLanguage).
    QString language() const { return m_language; }
    // MIRELO_LANGUAGE decides instead of the choice.
    bool languageOverridden() const;
    // Bytes; 0 means no limit.
    qint64 cacheLimit() const { return m_cacheLimit; }
    // Empty for the default folder.
    QString cacheFolder() const { return m_cacheFolder; }
    // The renderer probe's answer and the graphics devices it holds for (see
    // RenderBackend); empty until probed.
    QString rendererDriver() const { return m_rendererDriver; }
    bool softwareRenderer() const { return m_softwareRenderer; }

    void setCloseToTray(bool value);
    void setStartMinimized(bool value);
    void setDesktopLyricsAtStart(bool value);
    void setSongNotifications(bool value);
    // Values other than "zh" and "en" mean following the system.
    void setLanguage(const QString &value);
    // Negative values are ignored.
    void setCacheLimit(qint64 bytes);
    void setCacheFolder(const QString &folder);
    void setRendererAnswer(const QString &driver, bool software);

    QString serviceBase() const;
    QString roomServer() const;
    QString roomCaFile() const;
    // Checks and keeps the value as the service settings do; returns why it
    // was refused, empty once it is in use (new requests and connections
    // use it, no restart needed).
    Q_INVOKABLE QString setServiceValue(int field, const QString &value);
    // An environment variable decides this value instead of the file.
    Q_INVOKABLE bool isServiceValueOverridden(int field) const;

signals:
    void closeToTrayChanged();
    void startMinimizedChanged();
    void desktopLyricsAtStartChanged();
    void songNotificationsChanged();
    void languageChanged();
    void cacheLimitChanged();
    void cacheFolderChanged();
    void rendererAnswerChanged();
    void serviceChanged();

private:
    void load();
    void save() const;

    const QString m_filePath;
    bool m_closeToTray = true;
    bool m_startMinimized = false;
    bool m_desktopLyricsAtStart = true;
    bool m_songNotifications = false;
    QString m_language;
    qint64 m_cacheLimit = defaultCacheLimit;
    QString m_cacheFolder;
    QString m_rendererDriver;
    bool m_softwareRenderer = false;
};
