#pragma once

#include "app/application.h"
#include "logcapture.h"

#include <functional>
#include <memory>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class QQmlEngine;
class RoomPeer;
class ServiceProcess;

// The windows of the program for UI tests, in one of two scopes:
// - Program: the real application (every controller, the main window, the
//   desktop-lyrics window and the tray) with its own cache and temp folders;
//   prepare() then start().
// - Pages: some pages in a window of their own (a host document), with
//   controllers of the harness published under the program's context names
//   and talking to one local music service shared by the test program;
//   load().
// Either way tests reach the window's objects by object name or by script.
class UiHarness
{
public:
    enum Scope { Program, Pages };

    explicit UiHarness(Scope scope);
    ~UiHarness();

    UiHarness(const UiHarness &) = delete;
    UiHarness &operator=(const UiHarness &) = delete;

    // Program: call once from initTestCase(), before start(), with the service
    // base to use (an unreachable one when the test needs no service).
    void prepare(const QString &serviceBase);
    // True once the main window is shown, or created hidden when started
    // minimized (by the option or the saved choice).
    bool start(const CommandLine &options = {});
    Application *application() const { return m_app.get(); }
    QString cacheDir() const { return m_cache ? m_cache->path() : QString(); }

    // Pages: starts the service once per process and points the program at it.
    static bool startService(QString *error);
    static ServiceProcess &service();
    static void stopServices();
    // Number of requests the service has logged for the path so far.
    static int requestCount(const QString &path);
    // A window document (id "root") holding `items`, with the page folders and
    // `imports` imported. It records what the pages ask of the navigation:
    // root.pushes (pages pushed either way), root.indexes (left selections)
    // and root.added (song notices).
    static QByteArray hostDocument(const QByteArray &items, const QByteArray &imports = {});
    // The search box over the result page, Enter leading to the results.
    static QByteArray searchHostDocument();
    // Creates the window from a host document. Returns an error text, or "".
    QString load(const QByteArray &hostDocument);

    QQuickWindow *window() const;
    QObject *root() const;
    // The controllers the documents see.
    Controllers controllers() const;
    GetHostSearch *hostSearch() const { return controllers().hostSearch; }
    SearchComplex *search() const { return controllers().search; }
    Recommendation *recommendation() const { return controllers().recommendation; }
    PlaylistManager *player() const { return controllers().player; }
    UserManager *users() const { return controllers().users; }
    WebSocketClient *websocket() const { return controllers().websocket; }

    // Runs a script in the window's scope (its ids, such as root, leftrect or
    // loginPopup, the singletons BasicConfig and AppTheme and the controllers).
    QVariant eval(const QString &script, QString *error = nullptr) const;
    QObject *object(const QString &script) const;
    // Any object with that name (popups included), the window itself too.
    QObject *find(const QString &objectName) const;
    // An item with that name, a shown one when there is one.
    QQuickItem *findItem(const QString &objectName) const;
    // Items with that object name that are shown (visible and inside a shown
    // parent chain), in tree order.
    QList<QQuickItem *> shown(const QString &objectName) const;
    bool isShown(const QString &objectName) const;
    QString text(const QString &objectName) const;

    // Program: warnings and errors of the QML engine, of bindings and of scripts.
    QStringList qmlWarnings() const;
    void clearLog();

    // Lets pending layout and rendering happen.
    void settle() const;
    // Scrolls the views holding the item until it is inside them.
    void bringIntoView(QQuickItem *item) const;
    // Moves the pointer onto the item's centre once it stands still, and
    // presses and releases the left button there.
    void click(QQuickItem *item) const;
    void click(const QString &objectName) const;
    void clickAt(const QPointF &windowPos) const;
    void hover(QQuickItem *item) const;
    // Moves the pointer to a corner where nothing reacts to it.
    void moveAway() const;
    void typeText(const QString &text, int delayMs = 0) const;
    void pressKey(int key) const;
    // Scrolls a flickable by the wheel until its end.
    void scrollToEnd(QQuickItem *flickable) const;

    // Runs `send` (which asks for an SMS code) and returns the new code the
    // service printed for the number, or "".
    static QString requestSmsCode(const QString &mobile, const std::function<void()> &send);
    // Logs in with an SMS code through the controller (not the dialog).
    bool logIn(const QString &mobile);
    // Joins a room of the project's room server (started once per process),
    // which puts the player into together mode.
    bool joinRoom(const QString &room, QString *error);
    // The entry of the room's queue with that hash as another member of the
    // room receives it; empty when it does not arrive.
    QJsonObject waitForRoomSong(const QString &songhash);

private:
    struct OwnControllers;

    QPointF centreOf(QQuickItem *item) const;
    void waitUntilStill(QQuickItem *item) const;

    Scope m_scope;
    std::unique_ptr<QTemporaryDir> m_cache;
    // Program
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<Application> m_app;
    // Pages
    std::unique_ptr<OwnControllers> m_own;
    std::unique_ptr<RoomPeer> m_roomPeer;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
};
