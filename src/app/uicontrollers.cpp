/*
 * Fills the Controllers singleton from the context properties of an engine's root context. create
 * reads them when QML first needs the singleton, and republish reads them again into the existing
 * instance. Each read replaces every field and then emits publishedChanged once, so QML bindings
 * re-evaluate all properties together.
 */
#include "uicontrollers.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace {

template<typename T> T *published(const QQmlContext *context, const char *name)
{
    // qobject_cast gives null for a missing name, a non-object value or an object of another
    // class.
    return qobject_cast<T *>(context->contextProperty(QLatin1String(name)).value<QObject *>());
}

} // namespace

void UiControllers::read(const QQmlContext *context)
{
    m_hostSearch = published<GetHostSearch>(context, "hostSearch");
    m_complexsearch = published<SearchComplex>(context, "complexsearch");
    m_playlistmanager = published<PlaylistManager>(context, "playlistmanager");
    m_recommendation = published<Recommendation>(context, "recommendation");
    m_websocket = published<WebSocketClient>(context, "websocket");
    m_lyricsConfig = published<LyricsConfigManager>(context, "lyricsConfig");
    m_appUpdater = published<AppUpdater>(context, "appUpdater");
    m_userManager = published<UserManager>(context, "userManager");
    m_favoriteSongs = published<FavoriteSongs>(context, "favoriteSongs");
    m_songSaver = published<SongSaver>(context, "songSaver");
    m_songNotifier = published<SongChangeNotifier>(context, "songNotifier");
    m_appSettings = published<AppSettings>(context, "appSettings");
    m_cacheManager = published<CacheManager>(context, "cacheManager");
    // The service base is a plain string; a missing name gives an empty string.
    m_serviceBaseUrl = context->contextProperty(QStringLiteral("serviceBaseUrl")).toString();
    m_desktopLyricsWindow = published<QQuickWindow>(context, "desktopLyricsWindow");
    emit publishedChanged();
}

UiControllers *UiControllers::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(jsEngine)
    auto *controllers = new UiControllers;
    // The names are read as they stand in the root context at the time of first use.
    controllers->read(qmlEngine->rootContext());
    return controllers;
}

void UiControllers::republish(QQmlEngine *engine)
{
    auto *controllers
        = engine->singletonInstance<UiControllers *>(qmlTypeId("MireloUi", 1, 0, "Controllers"));
    // A null singleton skips the read, leaving nothing to update.
    if (controllers)
        controllers->read(engine->rootContext());
}
