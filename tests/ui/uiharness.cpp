/*
 * Drives the program's windows for UI tests in one of two scopes. Program wraps a real Application
 * built after prepare() sets up the environment; Pages builds its own controllers and a QML engine
 * and loads a host document into a window. One service process and one room server are shared by
 * every harness through function-local statics, started on first use and ended by stopServices.
 * Input helpers first let rendering settle, scroll the target into view and wait until it stops
 * moving, then send synthetic mouse or key events to the window.
 */
#include "uiharness.h"

#include "account/usermanager.h"
#include "app/shapedimageprovider.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "core/servicesettings.h"
#include "favorites/favoritesongs.h"
#include "favorites/songsaver.h"
#include "platform/appsettings.h"
#include "player/playlistmanager.h"
#include "roomtestsupport.h"
#include "serviceprocess.h"
#include "testsupport.h"
#include "together/websocketclient.h"

#include <QApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtTest>

// Controllers a Pages harness owns, each created when the struct is made; websocket comes last
// because it is built with the player and the user manager. The UiHarness destructor resets them
// one by one in reverse order.
struct UiHarness::OwnControllers
{
    std::unique_ptr<GetHostSearch> hostSearch = std::make_unique<GetHostSearch>();
    std::unique_ptr<SearchComplex> search = std::make_unique<SearchComplex>();
    std::unique_ptr<Recommendation> recommendation = std::make_unique<Recommendation>();
    std::unique_ptr<PlaylistManager> player = std::make_unique<PlaylistManager>();
    std::unique_ptr<FavoriteSongs> favorites = std::make_unique<FavoriteSongs>();
    std::unique_ptr<SongSaver> saver = std::make_unique<SongSaver>();
    std::unique_ptr<UserManager> users = std::make_unique<UserManager>();
    std::unique_ptr<WebSocketClient> websocket
        = std::make_unique<WebSocketClient>(player.get(), users.get());
};

namespace {

// A function-local static, so one service process serves every harness of the test program; it
// outlives each harness and ends only through stopServices or process exit.
std::unique_ptr<ServiceProcess> &sharedService()
{
    static std::unique_ptr<ServiceProcess> service;
    return service;
}

// The same for the room server, which joinRoom starts on first use.
std::unique_ptr<RoomServerProcess> &sharedRoomServer()
{
    static std::unique_ptr<RoomServerProcess> server;
    return server;
}

// True only when the item and every ancestor are visible with opacity above zero; an item at full
// opacity inside a transparent parent counts as hidden.
bool isShownItem(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0)
            return false;
    }
    return true;
}

} // namespace

// Pages gets a fresh cache folder and its own controllers at once; Program leaves its folders to
// prepare().
UiHarness::UiHarness(Scope scope)
    : m_scope(scope)
{
    if (m_scope == Pages) {
        m_cache = TestSupport::useFreshCacheDir();
        m_own = std::make_unique<OwnControllers>();
    }
}

// Tears down in dependency order: the application, the room peer, then the QML root before the
// engine that created it. Owned controllers go last, logging out first when logged in, and the
// websocket client before the player and user manager it was built with.
UiHarness::~UiHarness()
{
    m_app.reset();
    m_roomPeer.reset();
    m_root.reset();
    m_engine.reset();
    if (m_own) {
        if (m_own->users->isLoggedIn())
            m_own->users->logout();
        m_own->websocket.reset();
        m_own->users.reset();
        m_own->saver.reset();
        m_own->favorites.reset();
        m_own->player.reset();
        m_own->recommendation.reset();
        m_own->search.reset();
        m_own->hostSearch.reset();
    }
}

// The environment is set before Application::prepareProcess and before start() builds the
// application. Log capture begins here, so qmlWarnings sees messages from startup on.
void UiHarness::prepare(const QString &serviceBase)
{
    Q_ASSERT(m_scope == Program);
    m_tmp = std::make_unique<QTemporaryDir>();
    m_cache = std::make_unique<QTemporaryDir>();
    // A player running on this machine must not count as this instance.
    qputenv("TMPDIR", m_tmp->path().toUtf8());
    qputenv("MIRELO_CACHE_DIR", m_cache->path().toUtf8());
    qputenv("MIRELO_SERVICE_BASE", serviceBase.toUtf8());
    Application::prepareProcess();
    m_log = std::make_unique<LogCapture>(QString());
}

// Fails when the application reports it handed over or has no main window. When started minimized,
// by option or by the saved setting, success means the window stays hidden; otherwise it waits
// until the window is exposed.
bool UiHarness::start(const CommandLine &options)
{
    Q_ASSERT(m_scope == Program);
    m_app = std::make_unique<Application>(*qApp, options);
    if (m_app->handedOver() || !window())
        return false;
    if (options.minimized || m_app->settings()->startMinimized())
        return !window()->isVisible();
    return QTest::qWaitForWindowExposed(window());
}

// Reuses the shared service while it runs; otherwise starts a new one and, on success, points
// MIRELO_SERVICE_BASE at it and reloads ServiceSettings so the program's settings take the new
// base.
bool UiHarness::startService(QString *error)
{
    auto &service = sharedService();
    if (service && service->isRunning())
        return true;
    service = std::make_unique<ServiceProcess>();
    if (!service->start()) {
        *error = service->errorString();
        return false;
    }
    qputenv("MIRELO_SERVICE_BASE", service->baseUrl().toUtf8());
    ServiceSettings::reload();
    return true;
}

// Requires a service made by startService; the shared pointer is dereferenced without a check.
ServiceProcess &UiHarness::service()
{
    return *sharedService();
}

void UiHarness::stopServices()
{
    sharedRoomServer().reset();
    sharedService().reset();
}

// Counts occurrences of the path followed by " -> " in the service log, so any logged path that
// ends in this path matches too.
int UiHarness::requestCount(const QString &path)
{
    const QString log = QString::fromUtf8(service().log());
    return log.count(path + QStringLiteral(" -> "));
}

// The extra Connections turns a request to push the search result page into
// BasicConfig.searchKeywordchange(), so the result page already in the window runs the search,
// while the host still records the request in root.pushes.
QByteArray UiHarness::searchHostDocument()
{
    return hostDocument(R"(
    Connections {
        target: BasicConfig
        function onPushsearchsongPage() {
            BasicConfig.searchKeywordchange()
        }
    }
    SearchresultPage {
        x: 200
        y: 60
        width: 857
        height: 592
    }
    Search {
        id: searchBox
        x: 230
        y: 12
    }
)");
}

// Every handler reassigns its array with concat instead of pushing into it, since a var property
// notifies its bindings only when it is assigned. The items go inside the window after the
// recording Connections.
QByteArray UiHarness::hostDocument(const QByteArray &items, const QByteArray &imports)
{
    return R"(
import QtQuick
import QtQuick.Controls
import MireloUi
)" + imports
        + R"(
ApplicationWindow {
    id: root
    width: 1057
    height: 752
    visible: true
    property var pushes: []
    property var indexes: []
    property var added: []
    Component.onCompleted: BasicConfig.mainWindow = root
    Connections {
        target: BasicConfig
        function onLoginRequested() {
            loginPopup.open()
        }
        function onPushPage(url) {
            root.pushes = root.pushes.concat([url])
        }
        function onPushsearchsongPage(url) {
            root.pushes = root.pushes.concat([url])
        }
        function onIndexchange(index) {
            root.indexes = root.indexes.concat([index])
        }
        function onSongAdded(text) {
            root.added = root.added.concat([text])
        }
    }
)" + items
        + "\n}\n";
}

// Builds a new engine per load, installs the image providers and publishes the controllers into
// the root context before the component is created, so bindings find them on first evaluation. The
// qrc URL gives the document a base for relative references and a name in warnings. Returns the
// first error met, or an empty string.
QString UiHarness::load(const QByteArray &hostDocument)
{
    Q_ASSERT(m_scope == Pages);
    m_engine = std::make_unique<QQmlEngine>();
    installShapedImageProviders(m_engine.get(), nullptr);
    Application::publish(m_engine->rootContext(), controllers());

    QQmlComponent component(m_engine.get());
    component.setData(hostDocument, QUrl(QStringLiteral("qrc:/tests/UiHost.qml")));
    m_root.reset(component.create());
    if (!m_root)
        return component.errorString();
    m_window = qobject_cast<QQuickWindow *>(m_root.get());
    if (!m_window)
        return QStringLiteral("the host document is not a window");
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return QStringLiteral("the window was not exposed");
    return {};
}

QQuickWindow *UiHarness::window() const
{
    if (m_app)
        return qobject_cast<QQuickWindow *>(m_app->mainWindow());
    return m_window;
}

QObject *UiHarness::root() const
{
    return m_app ? m_app->mainWindow() : m_root.get();
}

// Program returns the application's controllers, Pages pointers into OwnControllers; with neither,
// the default Controllers value is returned.
Controllers UiHarness::controllers() const
{
    if (m_app)
        return m_app->controllers();
    Controllers controllers;
    if (m_own) {
        controllers.hostSearch = m_own->hostSearch.get();
        controllers.search = m_own->search.get();
        controllers.recommendation = m_own->recommendation.get();
        controllers.player = m_own->player.get();
        controllers.users = m_own->users.get();
        controllers.websocket = m_own->websocket.get();
        controllers.favorites = m_own->favorites.get();
        controllers.saver = m_own->saver.get();
    }
    return controllers;
}

// Evaluates in the root's QML context with the root as scope object, so ids and root properties
// resolve unqualified. The result is returned even on error; the error text goes to *error when
// given, else to a warning.
QVariant UiHarness::eval(const QString &script, QString *error) const
{
    QQmlExpression expression(qmlContext(root()), root(), script);
    QVariant result = expression.evaluate();
    if (expression.hasError()) {
        if (error)
            *error = expression.error().toString();
        else
            qWarning().noquote() << "script failed:" << script << expression.error().toString();
    }
    return result;
}

QObject *UiHarness::object(const QString &script) const
{
    return eval(script).value<QObject *>();
}

// The window is checked first because findChild searches only its descendants.
QObject *UiHarness::find(const QString &objectName) const
{
    if (!window())
        return nullptr;
    if (window()->objectName() == objectName)
        return window();
    return window()->findChild<QObject *>(objectName);
}

// Prefers the first shown item in tree order; otherwise the first QQuickItem child of the window
// with that name, shown or not.
QQuickItem *UiHarness::findItem(const QString &objectName) const
{
    if (!window())
        return nullptr;
    const QList<QQuickItem *> visible = shown(objectName);
    if (!visible.isEmpty())
        return visible.first();
    const auto any = window()->findChildren<QQuickItem *>(objectName);
    return any.isEmpty() ? nullptr : any.first();
}

// Depth-first walk in child order from the content item; an invisible item ends its whole branch.
// Children are prepended in reverse, so for children [a, b] the list becomes [a, b, ...] and a's
// subtree is visited before b. isShownItem also rejects items under a parent with zero opacity.
QList<QQuickItem *> UiHarness::shown(const QString &objectName) const
{
    QList<QQuickItem *> result;
    if (!window())
        return result;
    QList<QQuickItem *> pending { window()->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->objectName() == objectName && isShownItem(item))
            result.append(item);
        const auto children = item->childItems();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.prepend(*it);
    }
    return result;
}

bool UiHarness::isShown(const QString &objectName) const
{
    return !shown(objectName).isEmpty();
}

QString UiHarness::text(const QString &objectName) const
{
    QQuickItem *item = findItem(objectName);
    return item ? item->property("text").toString() : QString();
}

// Only Program scope captures a log, so Pages gets an empty list. Debug and info lines are
// skipped; a line counts when its category is qml, js or starts with qt.qml, or when its text
// names a qrc:/ resource or a .qml: location.
QStringList UiHarness::qmlWarnings() const
{
    QStringList warnings;
    if (!m_log)
        return warnings;
    for (const LogCapture::Line &line : m_log->lines()) {
        if (line.type == QtDebugMsg || line.type == QtInfoMsg)
            continue;
        const bool fromQml = line.category == QLatin1String("qml")
            || line.category == QLatin1String("js")
            || line.category.startsWith(QLatin1String("qt.qml"))
            || line.text.contains(QLatin1String("qrc:/"))
            || line.text.contains(QLatin1String(".qml:"));
        if (fromQml)
            warnings.append(line.text);
    }
    return warnings;
}

void UiHarness::clearLog()
{
    if (m_log)
        m_log->clear();
}

QPointF UiHarness::centreOf(QQuickItem *item) const
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void UiHarness::settle() const
{
    // Positioners and anchors settle when the window next renders; a window
    // that is not shown renders nothing.
    QQuickWindow *shownWindow = window();
    if (!shownWindow || !shownWindow->isExposed())
        return;
    // The spy exists before requestUpdate so a quick frame is not missed; the wait gives up after
    // one second.
    QSignalSpy frame(shownWindow, &QQuickWindow::frameSwapped);
    shownWindow->requestUpdate();
    frame.wait(1000);
}

// Works outward through every Flickable ancestor, so nested views each scroll, and only
// vertically. A view already showing the whole item height is left alone; otherwise it is scrolled
// to centre the item: contentY 0, item top 500, view 400 high and item 40 high give 0 + 500 - (400
// - 40) / 2 = 320. The result is clamped between originY and originY + contentHeight - height, the
// upper bound raised to the lower when content is shorter than the view, and settle lets outer
// views see the new position.
void UiHarness::bringIntoView(QQuickItem *item) const
{
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const QRectF rect = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        if (rect.top() >= 0 && rect.bottom() <= view->height())
            continue;
        const qreal contentY = view->property("contentY").toReal();
        const qreal wanted = contentY + rect.top() - (view->height() - rect.height()) / 2;
        const qreal lowest = view->property("originY").toReal();
        const qreal highest = lowest + view->property("contentHeight").toReal() - view->height();
        view->setProperty("contentY", qBound(lowest, wanted, qMax(lowest, highest)));
        settle();
    }
}

// Checks up to 50 frames, returning as soon as the centre is the same on two consecutive ones; if
// it keeps moving, it returns after the fiftieth without a failure.
void UiHarness::waitUntilStill(QQuickItem *item) const
{
    // Sliding or scaling items are clicked once they have arrived.
    QPointF last = centreOf(item);
    for (int i = 0; i < 50; ++i) {
        settle();
        const QPointF now = centreOf(item);
        if (now == last)
            return;
        last = now;
    }
}

// QVERIFY2 marks the test failed and returns from click only; the caller goes on unless it checks
// QTest::currentTestFailed(). The pointer is moved to the point before the click, after layout
// settles and the item is in view and still.
void UiHarness::click(QQuickItem *item) const
{
    QVERIFY2(item, "no item to click");
    settle();
    bringIntoView(item);
    waitUntilStill(item);
    const QPoint point = centreOf(item).toPoint();
    QTest::mouseMove(window(), point);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, point);
}

void UiHarness::click(const QString &objectName) const
{
    QQuickItem *item = findItem(objectName);
    QVERIFY2(item, qPrintable(QStringLiteral("no item named ") + objectName));
    click(item);
}

// Clicks at once at window coordinates, with no settling or scrolling.
void UiHarness::clickAt(const QPointF &windowPos) const
{
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, windowPos.toPoint());
}

void UiHarness::hover(QQuickItem *item) const
{
    QVERIFY2(item, "no item to hover");
    settle();
    bringIntoView(item);
    waitUntilStill(item);
    QTest::mouseMove(window(), centreOf(item).toPoint());
}

// Two pixels in from the window's bottom-left corner.
void UiHarness::moveAway() const
{
    QTest::mouseMove(window(), QPoint(2, window()->height() - 2));
    settle();
}

void UiHarness::typeText(const QString &text, int delayMs) const
{
    // QTest types Latin-1 only into a window; Chinese goes in as key events
    // carrying their text.
    for (const QChar ch : text) {
        if (delayMs > 0)
            QTest::qWait(delayMs);
        // Each character goes as its own press and release, sent directly to the window rather
        // than queued.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window(), &press);
        QCoreApplication::sendEvent(window(), &release);
    }
}

void UiHarness::pressKey(int key) const
{
    QTest::keyClick(window(), Qt::Key(key));
}

// Sets contentY directly to contentHeight - height + originY, never below 0: content 1000 high in
// a 400-high view with originY 0 ends at 600.
void UiHarness::scrollToEnd(QQuickItem *flickable) const
{
    QVERIFY(flickable);
    settle();
    const qreal end = flickable->property("contentHeight").toReal()
        - flickable->property("height").toReal() + flickable->property("originY").toReal();
    flickable->setProperty("contentY", qMax<qreal>(0, end));
}

// Counts the marker in the service log before sending, then waits up to five seconds for one more
// occurrence, so a code printed earlier for the same number does not count; the code itself comes
// from service().waitForSmsCode.
QString UiHarness::requestSmsCode(const QString &mobile, const std::function<void()> &send)
{
    const QString marker = QStringLiteral("SMS code for %1: ").arg(mobile);
    const int before = QString::fromUtf8(service().log()).count(marker);
    send();
    if (!QTest::qWaitFor([&] { return QString::fromUtf8(service().log()).count(marker) > before; },
                         5000))
        return {};
    return service().waitForSmsCode(mobile);
}

bool UiHarness::logIn(const QString &mobile)
{
    UserManager *manager = users();
    const QString code = requestSmsCode(mobile, [&] { manager->sendCaptcha(mobile); });
    if (code.isEmpty())
        return false;
    // The spy exists before loginByPhone and the result also checks isEmpty, so a loginSuccess
    // emitted inside loginByPhone, before wait starts, still counts.
    QSignalSpy success(manager, &UserManager::loginSuccess);
    manager->loginByPhone(mobile, code);
    return success.wait(5000) || !success.isEmpty();
}

bool UiHarness::joinRoom(const QString &room, QString *error)
{
    auto &server = sharedRoomServer();
    // The room server starts on first use, and its address goes into MIRELO_ROOM_SERVER with
    // ServiceSettings reloaded before the client connects; after a failed start it is reset, so
    // the next call tries again.
    if (!server) {
        server = std::make_unique<RoomServerProcess>();
        if (!server->start()) {
            server.reset();
            *error = QStringLiteral("the room server did not start");
            return false;
        }
        qputenv("MIRELO_ROOM_SERVER", server->address().toUtf8());
        ServiceSettings::reload();
    }
    // A second member joins the room before the harness's client, so waitForRoomSong can see what
    // another member receives; each call replaces the previous peer.
    m_roomPeer = std::make_unique<RoomPeer>();
    if (!m_roomPeer->open(
            server->memberUrl(room, QStringLiteral("4343"), QStringLiteral("旁听")))) {
        *error = QStringLiteral("the observing member could not join");
        return false;
    }
    WebSocketClient *client = websocket();
    client->setUrl(room, QStringLiteral("4242"));
    // Waits up to ten seconds for the harness's own client to connect.
    if (!QTest::qWaitFor([client] { return client->isConnected(); }, 10000)) {
        *error = QStringLiteral("the room client did not connect");
        return false;
    }
    // Joining a room is what puts the player into together mode.
    player()->setPlaylistType(PlaylistManager::Together);
    return true;
}

QJsonObject UiHarness::waitForRoomSong(const QString &songhash)
{
    if (!m_roomPeer)
        return {};
    // Waits for a message whose action is 210 and whose playlist holds the hash, then picks that
    // entry out of it; when the returned message holds no such entry, the result is empty.
    const QJsonObject playlist = m_roomPeer->waitFor([&songhash](const QJsonObject &message) {
        if (message.value(QStringLiteral("action")).toInt() != 210)
            return false;
        for (const QJsonValue &item : message.value(QStringLiteral("playlist")).toArray()) {
            if (item.toObject().value(QStringLiteral("songhash")).toString() == songhash)
                return true;
        }
        return false;
    });
    for (const QJsonValue &item : playlist.value(QStringLiteral("playlist")).toArray()) {
        if (item.toObject().value(QStringLiteral("songhash")).toString() == songhash)
            return item.toObject();
    }
    return {};
}
