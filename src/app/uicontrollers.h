/*
 * Declares the QML singleton that exposes each published controller as a typed, read-only
 * property. All properties share the one publishedChanged signal, so a single read refreshes every
 * binding. Controller fields are QPointers, so a controller destroyed after a read shows as null
 * instead of dangling. Instances come only from create, and republish refreshes the engine's
 * existing instance.
 */
#pragma once

#include "account/usermanager.h"
#include "app/songchangenotifier.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "favorites/favoritesongs.h"
#include "favorites/songsaver.h"
#include "lyrics/lyricsconfigmanager.h"
#include "platform/appsettings.h"
#include "player/cachemanager.h"
#include "player/playlistmanager.h"
#include "together/websocketclient.h"
#include "updater/appupdater.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQmlIntegration/qqmlintegration.h>

// Forward declarations are enough, since these types appear only as pointers here.
class QJSEngine;
class QQmlContext;
class QQmlEngine;

// The published controllers as one typed object per engine, read from the
// context names of the engine's root context. The documents reach the
// controllers through it, so that qmllint and the QML compiler know their
// types; a name published as null (or as an object of another type) is null.
class UiControllers : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Controllers)
    QML_SINGLETON
    Q_PROPERTY(GetHostSearch *hostSearch READ hostSearch NOTIFY publishedChanged)
    Q_PROPERTY(SearchComplex *complexsearch READ complexsearch NOTIFY publishedChanged)
    Q_PROPERTY(PlaylistManager *playlistmanager READ playlistmanager NOTIFY publishedChanged)
    Q_PROPERTY(Recommendation *recommendation READ recommendation NOTIFY publishedChanged)
    Q_PROPERTY(WebSocketClient *websocket READ websocket NOTIFY publishedChanged)
    Q_PROPERTY(LyricsConfigManager *lyricsConfig READ lyricsConfig NOTIFY publishedChanged)
    Q_PROPERTY(AppUpdater *appUpdater READ appUpdater NOTIFY publishedChanged)
    Q_PROPERTY(UserManager *userManager READ userManager NOTIFY publishedChanged)
    Q_PROPERTY(FavoriteSongs *favoriteSongs READ favoriteSongs NOTIFY publishedChanged)
    Q_PROPERTY(SongSaver *songSaver READ songSaver NOTIFY publishedChanged)
    Q_PROPERTY(SongChangeNotifier *songNotifier READ songNotifier NOTIFY publishedChanged)
    Q_PROPERTY(AppSettings *appSettings READ appSettings NOTIFY publishedChanged)
    Q_PROPERTY(CacheManager *cacheManager READ cacheManager NOTIFY publishedChanged)
    Q_PROPERTY(QString serviceBaseUrl READ serviceBaseUrl NOTIFY publishedChanged)
    Q_PROPERTY(QQuickWindow *desktopLyricsWindow READ desktopLyricsWindow NOTIFY publishedChanged)

public:
    // The QML engine calls this for the singleton; the JavaScript engine argument is unused.
    static UiControllers *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // Reads the names again after one was published later (the desktop-lyrics
    // window), changed (the service base) or replaced (by a test).
    static void republish(QQmlEngine *engine);

    // Each getter returns the pointer from the last read, or null once that object has been
    // destroyed.
    GetHostSearch *hostSearch() const { return m_hostSearch; }
    SearchComplex *complexsearch() const { return m_complexsearch; }
    PlaylistManager *playlistmanager() const { return m_playlistmanager; }
    Recommendation *recommendation() const { return m_recommendation; }
    WebSocketClient *websocket() const { return m_websocket; }
    LyricsConfigManager *lyricsConfig() const { return m_lyricsConfig; }
    AppUpdater *appUpdater() const { return m_appUpdater; }
    UserManager *userManager() const { return m_userManager; }
    FavoriteSongs *favoriteSongs() const { return m_favoriteSongs; }
    SongSaver *songSaver() const { return m_songSaver; }
    SongChangeNotifier *songNotifier() const { return m_songNotifier; }
    AppSettings *appSettings() const { return m_appSettings; }
    CacheManager *cacheManager() const { return m_cacheManager; }
    // A copy of the string from the last read, or empty when the name was not published.
    QString serviceBaseUrl() const { return m_serviceBaseUrl; }
    QQuickWindow *desktopLyricsWindow() const { return m_desktopLyricsWindow; }

signals:
    // Emitted once per read, whether or not any value changed.
    void publishedChanged();

private:
    // Private, so the QML engine builds the singleton only through create.
    UiControllers() = default;
    // Overwrites every field from the context, then emits publishedChanged.
    void read(const QQmlContext *context);

    // Each QPointer tracks its object and reads null after deletion until the next read replaces
    // it.
    QPointer<GetHostSearch> m_hostSearch;
    QPointer<SearchComplex> m_complexsearch;
    QPointer<PlaylistManager> m_playlistmanager;
    QPointer<Recommendation> m_recommendation;
    QPointer<WebSocketClient> m_websocket;
    QPointer<LyricsConfigManager> m_lyricsConfig;
    QPointer<AppUpdater> m_appUpdater;
    QPointer<UserManager> m_userManager;
    QPointer<FavoriteSongs> m_favoriteSongs;
    QPointer<SongSaver> m_songSaver;
    QPointer<SongChangeNotifier> m_songNotifier;
    QPointer<AppSettings> m_appSettings;
    QPointer<CacheManager> m_cacheManager;
    // A plain value, not tracked: it keeps the last read string until the next read.
    QString m_serviceBaseUrl;
    QPointer<QQuickWindow> m_desktopLyricsWindow;
};
