#pragma once

#include "commandline.h"

#include <memory>
#include <QPointer>
#include <QWindow>

class QApplication;
class QQmlApplicationEngine;
class QQmlComponent;
class QQmlContext;
class QTranslator;
class AppSettings;
class AppUpdater;
class CacheManager;
class AutomationProbe;
class FavoriteSongs;
class HiddenTrim;
class GetHostSearch;
class LyricsConfigManager;
class NetworkCacheFactory;
class NowPlayingCover;
class NowPlayingMediaController;
class PlaylistManager;
class Recommendation;
class SearchComplex;
class SingleApplication;
class SongChangeNotifier;
class SongSaver;
class TrayHandler;
class UserManager;
class WebSocketClient;

// The controllers the documents reach by their context names. A window that
// hosts only some pages leaves the others out; they are published as null.
struct Controllers
{
    GetHostSearch *hostSearch = nullptr;
    SearchComplex *search = nullptr;
    PlaylistManager *player = nullptr;
    Recommendation *recommendation = nullptr;
    WebSocketClient *websocket = nullptr;
    LyricsConfigManager *lyricsConfig = nullptr;
    AppUpdater *updater = nullptr;
    UserManager *users = nullptr;
    FavoriteSongs *favorites = nullptr;
    SongSaver *saver = nullptr;
    SongChangeNotifier *songNotifier = nullptr;
    AppSettings *settings = nullptr;
    CacheManager *cache = nullptr;
};

// Creates every controller once, publishes them to the UI, loads the windows
// and tears everything down in reverse order.
class Application
{
public:
    static constexpr const char *instanceKey = "MireloMusic";
    static constexpr const char *mainDocument = "qrc:/main.qml";
    static constexpr const char *desktopLyricsDocument = "qrc:/Src/ComponentPage/DesktopLyrics.qml";

    // Logging rules and media back-end environment; before QApplication exists.
    static void prepareProcess();
    static int run(int argc, char *argv[]);
    // Publishes the controllers and the service base under the names the
    // documents use.
    static void publish(QQmlContext *context, const Controllers &controllers);

    explicit Application(QApplication &app, const CommandLine &options = {});
    ~Application();

    // True when another instance was running and has been woken instead.
    bool handedOver() const { return m_handedOver; }

    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QWindow *mainWindow() const { return m_mainWindow; }
    QObject *desktopLyricsWindow() const { return m_desktopLyrics; }
    TrayHandler *tray() const { return m_tray.get(); }
    HiddenTrim *hiddenTrim() const { return m_hiddenTrim.get(); }
    PlaylistManager *player() const { return m_player.get(); }
    AppSettings *settings() const { return m_settings.get(); }
    CacheManager *cache() const { return m_cache.get(); }
    Controllers controllers() const;

private:
    void createControllers();
    void createDesktopLyricsWindow();
    void loadMainWindow(bool visible);

    QApplication &m_app;
    bool m_handedOver = false;
    std::unique_ptr<SingleApplication> m_guard;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<NetworkCacheFactory> m_cacheFactory;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<CacheManager> m_cache;
    std::unique_ptr<GetHostSearch> m_hostSearch;
    std::unique_ptr<SearchComplex> m_search;
    std::unique_ptr<Recommendation> m_recommendation;
    std::unique_ptr<PlaylistManager> m_player;
    std::unique_ptr<FavoriteSongs> m_favorites;
    std::unique_ptr<SongSaver> m_saver;
    std::unique_ptr<UserManager> m_users;
    std::unique_ptr<WebSocketClient> m_websocket;
    std::unique_ptr<NowPlayingCover> m_cover;
    std::unique_ptr<NowPlayingMediaController> m_nowPlaying;
    std::unique_ptr<SongChangeNotifier> m_songNotifier;
    std::unique_ptr<LyricsConfigManager> m_lyricsConfig;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<QQmlComponent> m_desktopLyricsComponent;
    QPointer<QObject> m_desktopLyrics;
    QPointer<QWindow> m_mainWindow;
    std::unique_ptr<TrayHandler> m_tray;
    std::unique_ptr<HiddenTrim> m_hiddenTrim;
    std::unique_ptr<AutomationProbe> m_probe;
};
