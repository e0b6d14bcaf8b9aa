/*
 * Starts the program and builds its UI. run parses the arguments and answers renderer probes, help
 * and version before any display is needed. Otherwise it builds the QApplication and one
 * Application whose constructor wires everything together. If another instance is already running,
 * the constructor wakes it and stops. If not, it sets style, font, settings, render back end and
 * translator, creates the controllers and publishes them as QML context properties. It then loads
 * the desktop lyrics and main windows and attaches the tray, the automation probe and the
 * quit-time playlist save. The destructor releases members in a fixed order, the engine before the
 * network cache factory it uses.
 */
#include "application.h"

#include "account/usermanager.h"
#include "app/automationprobe.h"
#include "app/hiddentrim.h"
#include "app/networkcachefactory.h"
#include "app/nowplayingcover.h"
#include "app/nowplayingmediacontroller.h"
#include "app/shapedimageprovider.h"
#include "app/singleapplication.h"
#include "app/songchangenotifier.h"
#include "app/trayhandler.h"
#include "app/uicontrollers.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "core/logging.h"
#include "core/lyricline.h"
#include "core/servicesettings.h"
#include "core/songinfo.h"
#include "favorites/favoritesongs.h"
#include "favorites/songsaver.h"
#include "lyrics/lyricsconfigmanager.h"
#include "platform/appsettings.h"
#include "platform/cachedirectory.h"
#include "platform/desktopwindowhook.h"
#include "platform/interfacelanguage.h"
#include "platform/renderbackend.h"
#include "player/cachemanager.h"
#include "player/playlistmanager.h"
#include "together/websocketclient.h"
#include "updater/appupdater.h"
#include "updater/updatekey.h"

#include <cstdio>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QTranslator>

// Touches only process-wide state, a logging filter and environment variables, so run calls it
// just before QApplication and the media back end exist.
void Application::prepareProcess()
{
    // Drops the warnings of Qt's PNG logging category.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.png.warning=false"));
    // Selects Qt Multimedia's FFmpeg back end and tunes its RTSP transport, reorder queue and
    // player buffer through variables read by Qt.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("QT_FFMPEG_RTSP_TRANSPORT", "tcp");
    qputenv("QT_FFMPEG_RTSP_REORDER_QUEUE_SIZE", "20");
    qputenv("QT_FFMPEG_PLAYER_BUFFER", "15000");
}

int Application::run(int argc, char *argv[])
{
    // argv[0] is the program path and is skipped; the rest are decoded with the local 8-bit codec.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine options = CommandLine::parse(arguments);
    // Renderer probing needs only a QGuiApplication, not widgets, and the process exits with
    // whatever printRendererName returns.
    if (options.action == CommandLine::Action::ProbeRenderer) {
        QGuiApplication probe(argc, argv);
        return RenderBackend::printRendererName();
    }
    // Answered before QApplication, which would need a display.
    if (options.action != CommandLine::Action::Run) {
        const QString text = options.action == CommandLine::Action::Help
            ? CommandLine::helpText()
            : CommandLine::versionText();
        // Help or version text goes to stdout and the process exits with 0 without creating any Qt
        // application.
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    prepareProcess();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("MireloMusic"));
    QApplication::setApplicationName(QStringLiteral("mirelo"));
    QApplication::setApplicationVersion(QStringLiteral(MIRELO_VERSION));
    // Closing the last window does not quit, so the program keeps running behind the tray until a
    // quit is requested explicitly.
    QApplication::setQuitOnLastWindowClosed(false);

    // The Application lives on this stack frame for the whole event loop, so its destructor runs
    // after exec returns and before app is destroyed.
    Application mirelo(app, options);
    // A second launch exits with 0 at once after waking the first one.
    if (mirelo.handedOver())
        return 0;
    return QApplication::exec();
}

Application::Application(QApplication &app, const CommandLine &options)
    : m_app(app)
    , m_guard(std::make_unique<SingleApplication>(QString::fromLatin1(instanceKey)))
{
    // When the guard reports another running instance, it is notified and the guard is dropped. No
    // settings, controllers or windows are created, so every other member stays null and the
    // destructor's resets do nothing.
    if (m_guard->isRunning()) {
        m_guard->notifyRunningInstance();
        m_guard.reset();
        m_handedOver = true;
        return;
    }

    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // The UI asks for "黑体"; where it is not installed, use the CJK sans face.
    const QString uiFont = QStringLiteral("黑体");
    if (!QFontDatabase::families().contains(uiFont))
        QFont::insertSubstitution(uiFont, QStringLiteral("Noto Sans CJK SC"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/radeveve.ico")));
    // Runs before AppSettings and any cache object are created.
    CacheDirectory::ensure();
    m_settings = std::make_unique<AppSettings>();
    RenderBackend::Machine machine;
    machine.probeProgram = QCoreApplication::applicationFilePath();
    // The render back end is chosen from the settings before any window or QML engine exists. The
    // probe program is this executable's own path.
    RenderBackend::choose(m_settings.get(), machine);

    // Before any text is made, C++ or QML; a new choice applies at the next start.
    const QString language = InterfaceLanguage::current(m_settings->language());
    m_translator = InterfaceLanguage::install(&m_app, language);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The documents format numbers after it (Qt.uiLanguage).
    m_engine->setUiLanguage(m_translator ? language
                                         : QString::fromLatin1(InterfaceLanguage::chinese));
    m_cacheFactory = std::make_unique<NetworkCacheFactory>();
    // Ownership stays in m_cacheFactory. The engine and the shaped image providers only use the
    // same factory.
    m_engine->setNetworkAccessManagerFactory(m_cacheFactory.get());
    installShapedImageProviders(m_engine.get(), m_cacheFactory.get());

    const QUrl mainUrl(QString::fromLatin1(mainDocument));
    // Queued, so a null root from the main document ends the event loop with -1 once exec starts,
    // even though load runs inside this constructor.
    QObject::connect(
        m_engine.get(), &QQmlApplicationEngine::objectCreated, &m_app,
        [mainUrl](QObject *object, const QUrl &url) {
            if (!object && url == mainUrl) {
                qCCritical(lcApp) << "Main window could not be created from" << url;
                QCoreApplication::exit(-1);
            }
        },
        Qt::QueuedConnection);

    // Controllers must exist before publish puts them in the root context and before any document
    // is loaded.
    createControllers();
    // Registering the names lets these types travel through queued signals and QML.
    qRegisterMetaType<SongInfo>("SongInfo");
    qRegisterMetaType<LyricLine>("LyricLine");
    publish(m_engine->rootContext(), controllers());
    // Created before the main window, so the desktopLyricsWindow context property already exists
    // when the main document loads.
    createDesktopLyricsWindow();
    // Either the command-line option or the start-minimized setting is enough to start hidden.
    loadMainWindow(!options.minimized && !m_settings->startMinimized());

    // m_mainWindow may be null if loading failed; the guard, tray and trim object receive it as it
    // is.
    m_guard->setWindow(m_mainWindow);

    // Falls back to a theme icon when the resource icon is missing or reports no sizes.
    QIcon trayIcon(QStringLiteral(":/image/tray_icon_mac.png"));
    if (trayIcon.isNull() || trayIcon.availableSizes().isEmpty())
        trayIcon = QIcon::fromTheme(QStringLiteral("application-exit"));
    m_tray = std::make_unique<TrayHandler>(m_mainWindow, &m_app, trayIcon);
    m_tray->addSleepTimer(m_player->sleepTimer());
    m_tray->setCloseToTray(m_settings->closeToTray());
    AppSettings *settings = m_settings.get();
    TrayHandler *tray = m_tray.get();
    // The receiver is the connection context, so each settings link drops when its receiver is
    // destroyed.
    QObject::connect(settings, &AppSettings::closeToTrayChanged, tray,
                     [settings, tray] { tray->setCloseToTray(settings->closeToTray()); });
    QQmlContext *context = m_engine->rootContext();
    // On a service change the base URL is published again, and then UiControllers::republish runs
    // on the engine.
    QObject::connect(settings, &AppSettings::serviceChanged, context, [context] {
        context->setContextProperty(QStringLiteral("serviceBaseUrl"),
                                    ServiceSettings::serviceBase());
        UiControllers::republish(context->engine());
    });
    // The main document must declare openMiniPlayer, since it is invoked by name on the root
    // window.
    QObject::connect(
        m_tray.get(), &TrayHandler::miniPlayerRequested, m_mainWindow,
        [window = m_mainWindow] { QMetaObject::invokeMethod(window, "openMiniPlayer"); });
    m_hiddenTrim = std::make_unique<HiddenTrim>(m_mainWindow, m_engine.get());
    // Null unless the automation socket variable is set and listening succeeds. The tray's context
    // menu is added as a root so its actions can be found by name.
    m_probe = AutomationProbe::fromEnvironment(m_engine.get());
    if (m_probe)
        m_probe->addRoot(m_tray->trayIcon()->contextMenu());
    QObject::connect(m_nowPlaying.get(), &NowPlayingMediaController::raiseRequested, m_tray.get(),
                     &TrayHandler::onShowRequested);
    QObject::connect(m_nowPlaying.get(), &NowPlayingMediaController::quitRequested, m_tray.get(),
                     &TrayHandler::onQuitRequested);

    PlaylistManager *player = m_player.get();
    // The playlist cache is saved on aboutToQuit, while the player still exists.
    QObject::connect(&m_app, &QCoreApplication::aboutToQuit, player,
                     [player] { player->savePlaylistCache(); });
    // Restoring playback is deferred 500 ms onto the event loop, after the windows are loaded. The
    // player is the timer's context, so the call is cancelled if the player is destroyed first.
    QTimer::singleShot(500, player, [player] { player->restoreLastPlayback(); });
}

Application::~Application()
{
    // Probe, trim and tray go first because they were given the main window and engine. The
    // desktop lyrics object is deleted before its component, since m_desktopLyrics is only a
    // QPointer. The controllers follow, and the engine, factory and guard go last.
    m_probe.reset();
    m_hiddenTrim.reset();
    m_tray.reset();
    delete m_desktopLyrics;
    m_desktopLyricsComponent.reset();
    m_updater.reset();
    m_lyricsConfig.reset();
    m_songNotifier.reset();
    m_nowPlaying.reset();
    m_cover.reset();
    m_websocket.reset();
    m_users.reset();
    m_saver.reset();
    m_favorites.reset();
    m_player.reset();
    m_cache.reset();
    m_settings.reset();
    m_recommendation.reset();
    m_search.reset();
    m_hostSearch.reset();
    // The engine still refers to the factory until it is gone.
    m_engine.reset();
    m_cacheFactory.reset();
    m_guard.reset();
}

// Order matters for the links. The cache exists before the player, and the player before
// everything that takes it. The websocket and cover exist before the now-playing controller that
// takes both.
void Application::createControllers()
{
    // Before the player, which looks into the song cache as it starts.
    m_cache = std::make_unique<CacheManager>(m_settings.get());
    m_cache->setCoverFolders({ NetworkCacheFactory::cacheDirectory(), NowPlayingCover::folder() });
    m_hostSearch = std::make_unique<GetHostSearch>();
    m_search = std::make_unique<SearchComplex>();
    m_recommendation = std::make_unique<Recommendation>();
    m_player = std::make_unique<PlaylistManager>();
    PlaylistManager *player = m_player.get();
    CacheManager *cache = m_cache.get();
    // Finished downloads reach the cache; failed ones reach the song saver.
    QObject::connect(player, &PlaylistManager::cacheFileCompleted, cache,
                     &CacheManager::downloadCompleted);
    // On each song change the cache gets the new current song hash.
    QObject::connect(player, &PlaylistManager::currentSongChanged, cache,
                     [player, cache] { cache->setCurrentSong(player->currentSonghash()); });
    m_favorites = std::make_unique<FavoriteSongs>();
    m_saver = std::make_unique<SongSaver>();
    QObject::connect(player, &PlaylistManager::cacheFileFailed, m_saver.get(),
                     &SongSaver::downloadFailed);
    m_users = std::make_unique<UserManager>();
    m_websocket = std::make_unique<WebSocketClient>(m_player.get(), m_users.get());
    m_cover = std::make_unique<NowPlayingCover>(m_player.get());
    m_nowPlaying = std::make_unique<NowPlayingMediaController>(m_player.get(), m_websocket.get(),
                                                               m_cover.get());
    m_songNotifier = std::make_unique<SongChangeNotifier>(m_player.get(), m_cover.get());
    SongChangeNotifier *notifier = m_songNotifier.get();
    AppSettings *settings = m_settings.get();
    // Sets the initial notifier state, then follows the setting.
    notifier->setEnabled(settings->songNotifications());
    QObject::connect(settings, &AppSettings::songNotificationsChanged, notifier,
                     [settings, notifier] { notifier->setEnabled(settings->songNotifications()); });
    m_lyricsConfig = std::make_unique<LyricsConfigManager>();
    // The updater is built with the built-in update key.
    m_updater = std::make_unique<AppUpdater>(UpdateKey::builtIn());
}

// Returns raw, non-owning pointers that stay valid only while this Application lives.
Controllers Application::controllers() const
{
    Controllers controllers;
    controllers.hostSearch = m_hostSearch.get();
    controllers.search = m_search.get();
    controllers.player = m_player.get();
    controllers.recommendation = m_recommendation.get();
    controllers.websocket = m_websocket.get();
    controllers.lyricsConfig = m_lyricsConfig.get();
    controllers.updater = m_updater.get();
    controllers.users = m_users.get();
    controllers.favorites = m_favorites.get();
    controllers.saver = m_saver.get();
    controllers.songNotifier = m_songNotifier.get();
    controllers.settings = m_settings.get();
    controllers.cache = m_cache.get();
    return controllers;
}

// Every field is published under a fixed name, including null ones. serviceBaseUrl comes from
// ServiceSettings rather than from the struct.
void Application::publish(QQmlContext *context, const Controllers &controllers)
{
    // The documents find their module's qmldir in the resources.
    context->engine()->addImportPath(QStringLiteral("qrc:/"));
    context->setContextProperty(QStringLiteral("hostSearch"), controllers.hostSearch);
    context->setContextProperty(QStringLiteral("complexsearch"), controllers.search);
    context->setContextProperty(QStringLiteral("playlistmanager"), controllers.player);
    context->setContextProperty(QStringLiteral("recommendation"), controllers.recommendation);
    context->setContextProperty(QStringLiteral("websocket"), controllers.websocket);
    context->setContextProperty(QStringLiteral("lyricsConfig"), controllers.lyricsConfig);
    context->setContextProperty(QStringLiteral("appUpdater"), controllers.updater);
    context->setContextProperty(QStringLiteral("userManager"), controllers.users);
    context->setContextProperty(QStringLiteral("favoriteSongs"), controllers.favorites);
    context->setContextProperty(QStringLiteral("songSaver"), controllers.saver);
    context->setContextProperty(QStringLiteral("songNotifier"), controllers.songNotifier);
    context->setContextProperty(QStringLiteral("appSettings"), controllers.settings);
    context->setContextProperty(QStringLiteral("cacheManager"), controllers.cache);
    // The serviceChanged handler in the constructor sets this same name again later.
    context->setContextProperty(QStringLiteral("serviceBaseUrl"), ServiceSettings::serviceBase());
}

void Application::createDesktopLyricsWindow()
{
    // The component stays in m_desktopLyricsComponent for as long as the object it created exists.
    m_desktopLyricsComponent = std::make_unique<QQmlComponent>(
        m_engine.get(), QUrl(QString::fromLatin1(desktopLyricsDocument)));
    QObject *object = m_desktopLyricsComponent->create();
    // On failure only a warning is logged, and the member and context property then hold null.
    if (!object)
        qCWarning(lcApp) << "Desktop lyrics window could not be created:"
                         << m_desktopLyricsComponent->errorString();
    if (auto *window = qobject_cast<QWindow *>(object)) {
        if (m_settings->desktopLyricsAtStart())
            window->show();
        // Direct connection, so DesktopWindowHook::apply runs every time the window becomes
        // visible, before visibleChanged returns.
        QObject::connect(
            window, &QWindow::visibleChanged, window,
            [window](bool visible) {
                if (visible)
                    DesktopWindowHook::apply(window);
            },
            Qt::DirectConnection);
    }
    // Stored and published even when null. The QPointer clears itself if the window is deleted
    // elsewhere.
    m_desktopLyrics = object;
    m_engine->rootContext()->setContextProperty(QStringLiteral("desktopLyricsWindow"), object);
    UiControllers::republish(m_engine.get());
}

void Application::loadMainWindow(bool visible)
{
    // Started in the tray: the window is created hidden and shown from the tray.
    if (!visible)
        m_engine->setInitialProperties({ { QStringLiteral("visible"), false } });
    m_engine->load(QUrl(QString::fromLatin1(mainDocument)));
    const auto roots = m_engine->rootObjects();
    // Null when load produced no root or the first root is not a QQuickWindow.
    m_mainWindow = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}
