/*
 * Runs the program's QML pages in an offscreen window for UI tests and drives them with synthetic
 * input. The process environment is prepared before QApplication exists, and the shared service
 * and room server processes live in function-local statics, so one of each serves every harness.
 * Each UiHarness owns fresh controllers and publishes them into its own QML engine. It then builds
 * a window from a host document. It finds items by object name and lets layout settle before
 * clicking or hovering. UiTestCase wires this into the QtTest init and cleanup slots.
 */
#include "uiharness.h"

#include "account/usermanager.h"
#include "app/application.h"
#include "app/shapedimageprovider.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/httpgetrequesterhelper.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "core/servicesettings.h"
#include "player/playlistmanager.h"
#include "roomtestsupport.h"
#include "serviceprocess.h"
#include "testsupport.h"
#include "together/websocketclient.h"

#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One process for the whole program, stopped explicitly in ~UiHarnessEnvironment rather than by
// static destruction.
std::unique_ptr<ServiceProcess> &sharedService()
{
    static std::unique_ptr<ServiceProcess> service;
    return service;
}

std::unique_ptr<RoomServerProcess> &sharedRoomServer()
{
    static std::unique_ptr<RoomServerProcess> server;
    return server;
}

// An item counts as shown only if it and every ancestor are visible with opacity above zero. A
// visible button inside a parent with opacity 0 therefore returns false.
bool isShownItem(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0)
            return false;
    }
    return true;
}

} // namespace

// Runs as the first local in main, before QApplication reads the environment. QT_QPA_PLATFORM
// defaults to offscreen only when unset, so a run can still choose another platform.
UiHarnessEnvironment::UiHarnessEnvironment()
    : m_home(std::make_unique<QTemporaryDir>())
{
    // The stored login lives in the settings store: keep it in a folder of
    // this run so that no test sees another run's (or the user's) session.
    qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral("data")).toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application::prepareProcess();
}

// The environment object is the first local in main, so this runs last, after the test object and
// QApplication are gone.
UiHarnessEnvironment::~UiHarnessEnvironment()
{
    sharedRoomServer().reset();
    sharedService().reset();
}

// Called after QApplication exists but before any window is created. It selects the software
// renderer and the Fusion style and substitutes a CJK font when the UI font is not installed. It
// also makes HttpGetRequester importable from NetworkRequest 1.0 in host documents.
void UiHarnessEnvironment::prepareApplication()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const QString uiFont = QStringLiteral("黑体");
    if (!QFontDatabase::families().contains(uiFont))
        QFont::insertSubstitution(uiFont, QStringLiteral("Noto Sans CJK SC"));
    qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
}

bool UiHarness::startService(QString *error)
{
    auto &service = sharedService();
    // A running service is reused; a missing or stopped one is replaced by a new process.
    if (service && service->isRunning())
        return true;
    service = std::make_unique<ServiceProcess>();
    if (!service->start()) {
        *error = service->errorString();
        return false;
    }
    // The base URL is exported before ServiceSettings::reload() is called.
    qputenv("MIRELO_SERVICE_BASE", service->baseUrl().toUtf8());
    ServiceSettings::reload();
    return true;
}

ServiceProcess &UiHarness::service()
{
    // Precondition: startService has succeeded, since the pointer is dereferenced unchecked.
    return *sharedService();
}

int UiHarness::requestCount(const QString &path)
{
    const QString log = QString::fromUtf8(service().log());
    // The trailing " -> " keeps paths apart. For "/api/search", lines for "/api/search/suggest ->
    // " do not match "/api/search -> ".
    return log.count(path + QStringLiteral(" -> "));
}

// Members are built in declaration order. The player and users therefore exist before
// WebSocketClient receives raw pointers to them.
UiHarness::UiHarness()
    : m_cacheDir(TestSupport::useFreshCacheDir())
    , m_hostSearch(std::make_unique<GetHostSearch>())
    , m_search(std::make_unique<SearchComplex>())
    , m_recommendation(std::make_unique<Recommendation>())
    , m_player(std::make_unique<PlaylistManager>())
    , m_users(std::make_unique<UserManager>())
    , m_websocket(std::make_unique<WebSocketClient>(m_player.get(), m_users.get()))
{
}

UiHarness::~UiHarness()
{
    // The room peer, window and engine go before the controllers published into the engine. The
    // websocket goes before users and player because it holds pointers to both.
    m_roomPeer.reset();
    m_root.reset();
    m_engine.reset();
    if (m_users->isLoggedIn())
        m_users->logout();
    m_websocket.reset();
    m_users.reset();
    m_player.reset();
    m_recommendation.reset();
    m_search.reset();
    m_hostSearch.reset();
}

QByteArray UiHarness::searchHostDocument()
{
    // The inner Connections turns a push of the search-song page into
    // BasicConfig.searchKeywordchange(). The root's own handler still records the push in
    // root.pushes.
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

QByteArray UiHarness::hostDocument(const QByteArray &items, const QByteArray &imports)
{
    // Each array is reassigned with concat rather than pushed to, because QML emits a change for a
    // var property only on assignment. The final "\n}\n" closes the ApplicationWindow around
    // `items`.
    return R"(
import QtQuick
import QtQuick.Controls
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Rightpage"
import "qrc:/Src/ComponentPage"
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
    Connections {
        target: BasicConfig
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

QString UiHarness::load(const QByteArray &hostDocument)
{
    // Each load gets a new engine and context, with every controller of this harness published
    // into it.
    m_engine = std::make_unique<QQmlEngine>();
    installShapedImageProviders(m_engine.get(), nullptr);
    Controllers controllers;
    controllers.hostSearch = m_hostSearch.get();
    controllers.search = m_search.get();
    controllers.player = m_player.get();
    controllers.recommendation = m_recommendation.get();
    controllers.websocket = m_websocket.get();
    controllers.users = m_users.get();
    Application::publish(m_engine->rootContext(), controllers);

    QQmlComponent component(m_engine.get());
    // The qrc URL serves as the document's base for resolving relative references.
    component.setData(hostDocument, QUrl(QStringLiteral("qrc:/tests/UiHost.qml")));
    m_root.reset(component.create());
    // On a creation failure, the error text comes from the component and no window exists.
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

// Returns null before load. It prefers the first shown item in tree order, then any window
// descendant, then any root descendant, so hidden items can still be found.
QQuickItem *UiHarness::find(const QString &objectName) const
{
    if (!m_root)
        return nullptr;
    const QList<QQuickItem *> visible = shown(objectName);
    if (!visible.isEmpty())
        return visible.first();
    const auto any = m_window->findChildren<QQuickItem *>(objectName);
    if (!any.isEmpty())
        return any.first();
    const auto owned = m_root->findChildren<QQuickItem *>(objectName);
    return owned.isEmpty() ? nullptr : owned.first();
}

QList<QQuickItem *> UiHarness::shown(const QString &objectName) const
{
    QList<QQuickItem *> result;
    if (!m_window)
        return result;
    // Depth-first, pre-order walk. Children are prepended in reverse, so for children A and B the
    // pending list starts A, B, and A's subtree is visited before B.
    QList<QQuickItem *> pending { m_window->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        // An invisible item hides its whole subtree, so its children are never queued.
        if (!item->isVisible())
            continue;
        if (item->objectName() == objectName && isShownItem(item))
            result.append(item);
        auto children = item->childItems();
        for (int i = children.size() - 1; i >= 0; --i)
            pending.prepend(children.at(i));
    }
    return result;
}

bool UiHarness::isShown(const QString &objectName) const
{
    return !shown(objectName).isEmpty();
}

QString UiHarness::text(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

QPointF UiHarness::centreOf(QQuickItem *item) const
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void UiHarness::settle()
{
    // Positioners and anchors settle when the window next renders.
    QSignalSpy frame(m_window, &QQuickWindow::frameSwapped);
    // Waits for one frame swap, for at most a second; a timeout is ignored.
    m_window->requestUpdate();
    frame.wait(1000);
}

void UiHarness::bringIntoView(QQuickItem *item)
{
    // Adjusts every enclosing Flickable, vertically only, and skips views that already contain the
    // item's full height.
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const QRectF rect = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        if (rect.top() >= 0 && rect.bottom() <= view->height())
            continue;
        const qreal contentY = view->property("contentY").toReal();
        // Centres the item in the view. With contentY 100, an item top at 600 and height 40 in a
        // 400-high view, wanted = 100 + 600 − 180 = 520.
        const qreal wanted = contentY + rect.top() - (view->height() - rect.height()) / 2;
        const qreal lowest = view->property("originY").toReal();
        const qreal highest = lowest + view->property("contentHeight").toReal() - view->height();
        // The clamp runs from originY up to originY + contentHeight − height; qMax keeps the range
        // valid when the content is shorter than the view.
        view->setProperty("contentY", qBound(lowest, wanted, qMax(lowest, highest)));
        settle();
    }
}

void UiHarness::waitUntilStill(QQuickItem *item)
{
    // Sliding or scaling items are clicked once they have arrived.
    QPointF last = centreOf(item);
    // Stops once the centre is unchanged between two frames; after 50 frames it gives up silently
    // and the caller proceeds.
    for (int i = 0; i < 50; ++i) {
        settle();
        const QPointF now = centreOf(item);
        if (now == last)
            return;
        last = now;
    }
}

void UiHarness::click(QQuickItem *item)
{
    // A QVERIFY failure returns from this function, so a null item records a failure and nothing
    // is clicked.
    QVERIFY2(item, "no item to click");
    settle();
    bringIntoView(item);
    waitUntilStill(item);
    const QPoint point = centreOf(item).toPoint();
    // The pointer moves to the point first, then the click happens at the same point.
    QTest::mouseMove(m_window, point);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point);
}

void UiHarness::click(const QString &objectName)
{
    QQuickItem *item = find(objectName);
    QVERIFY2(item, qPrintable(QStringLiteral("no item named ") + objectName));
    click(item);
}

void UiHarness::hover(QQuickItem *item)
{
    QVERIFY2(item, "no item to hover");
    settle();
    bringIntoView(item);
    waitUntilStill(item);
    QTest::mouseMove(m_window, centreOf(item).toPoint());
}

void UiHarness::moveAway()
{
    QTest::mouseMove(m_window, QPoint(2, m_window->height() - 2));
    settle();
}

void UiHarness::typeText(const QString &text, int delayMs)
{
    // QTest types Latin-1 only into a window; Chinese goes in as key events
    // carrying their text.
    for (const QChar ch : text) {
        // The delay comes before each character, including the first.
        if (delayMs > 0)
            QTest::qWait(delayMs);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(m_window, &press);
        QCoreApplication::sendEvent(m_window, &release);
    }
}

void UiHarness::pressKey(int key)
{
    QTest::keyClick(m_window, Qt::Key(key));
}

void UiHarness::scrollToEnd(QQuickItem *flickable)
{
    QVERIFY(flickable);
    settle();
    // The end is contentHeight − height + originY, floored at 0. For example, content 1000 high in
    // a 400-high view with originY 0 gives contentY 600.
    const qreal end = flickable->property("contentHeight").toReal()
        - flickable->property("height").toReal() + flickable->property("originY").toReal();
    flickable->setProperty("contentY", qMax<qreal>(0, end));
}

QVariant UiHarness::eval(const QString &expression)
{
    // Evaluated with the root as scope, so `root` and its properties resolve. Errors are only
    // logged, and the value is returned as it is.
    QQmlExpression expr(m_engine->contextForObject(m_root.get()), m_root.get(), expression);
    const QVariant value = expr.evaluate();
    if (expr.hasError())
        qWarning().noquote() << "expression failed:" << expression << expr.error().toString();
    return value;
}

QString UiHarness::requestSmsCode(const QString &mobile, const std::function<void()> &send)
{
    const QString marker = QStringLiteral("SMS code for %1: ").arg(mobile);
    // Markers already in the log are counted first, so an older code for the same number is not
    // taken as the new one.
    const int before = QString::fromUtf8(service().log()).count(marker);
    send();
    // An empty result means no new marker appeared within 5 s.
    if (!QTest::qWaitFor([&] { return QString::fromUtf8(service().log()).count(marker) > before; },
                         5000))
        return {};
    return service().waitForSmsCode(mobile);
}

bool UiHarness::logIn(const QString &mobile)
{
    const QString code = requestSmsCode(mobile, [&] { m_users->sendCaptcha(mobile); });
    if (code.isEmpty())
        return false;
    QSignalSpy success(m_users.get(), &UserManager::loginSuccess);
    m_users->loginByPhone(mobile, code);
    // A loginSuccess emitted during loginByPhone is already in the spy, so wait() alone could time
    // out on it; the isEmpty check catches that case.
    return success.wait(5000) || !success.isEmpty();
}

bool UiHarness::joinRoom(const QString &room, QString *error)
{
    auto &server = sharedRoomServer();
    // The room server starts on the first call only. On failure it is reset so that a later call
    // tries again.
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
    m_roomPeer = std::make_unique<RoomPeer>();
    // The observing member joins before the program's own client connects.
    if (!m_roomPeer->open(
            server->memberUrl(room, QStringLiteral("4343"), QStringLiteral("旁听")))) {
        *error = QStringLiteral("the observing member could not join");
        return false;
    }
    m_websocket->setUrl(room, QStringLiteral("4242"));
    // Fails if the client is not connected within 10 s.
    if (!QTest::qWaitFor([this] { return m_websocket->isConnected(); }, 10000)) {
        *error = QStringLiteral("the room client did not connect");
        return false;
    }
    // Joining a room is what puts the player into together mode.
    m_player->setPlaylistType(1);
    return true;
}

QJsonObject UiHarness::waitForRoomSong(const QString &songhash)
{
    if (!m_roomPeer)
        return {};
    // Waits for the first message that passes the filter and lists the hash in its playlist, then
    // pulls that entry out of it.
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
    // Empty when the awaited message holds no such entry.
    return {};
}

UiTestCase::UiTestCase(QByteArray host)
    : m_host(std::move(host))
{
}

void UiTestCase::initTestCase()
{
    QString error;
    // A failure here fails initTestCase, so QtTest runs none of the program's tests.
    QVERIFY2(UiHarness::startService(&error), qPrintable(error));
}

void UiTestCase::init()
{
    m_ui = std::make_unique<UiHarness>();
    // With an empty host document, a test gets a harness but no window.
    if (m_host.isEmpty())
        return;
    const QString error = m_ui->load(m_host);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void UiTestCase::cleanup()
{
    // Faults are reset while the harness still exists, before it is destroyed.
    UiHarness::service().resetFaults();
    m_ui.reset();
}
