#pragma once

#include <functional>
#include <memory>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

class GetHostSearch;
class PlaylistManager;
class RoomPeer;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QTemporaryDir;
class Recommendation;
class SearchComplex;
class ServiceProcess;
class UserManager;
class WebSocketClient;

// The catalogue and account pages in a window of their own, with the real
// controllers published under their context names and talking to one local
// music service shared by the test program.
class UiHarness
{
public:
    UiHarness();
    ~UiHarness();

    UiHarness(const UiHarness &) = delete;
    UiHarness &operator=(const UiHarness &) = delete;

    // Starts the service once per process and points the program at it.
    static bool startService(QString *error);
    static ServiceProcess &service();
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

    QQuickWindow *window() const { return m_window; }
    QObject *root() const { return m_root.get(); }

    QQuickItem *find(const QString &objectName) const;
    // Items with that object name that are shown (visible and inside a shown
    // parent chain), in tree order.
    QList<QQuickItem *> shown(const QString &objectName) const;
    bool isShown(const QString &objectName) const;
    QString text(const QString &objectName) const;

    // Lets pending layout and rendering happen.
    void settle();
    // Scrolls the views holding the item until it is inside them.
    void bringIntoView(QQuickItem *item);
    void click(QQuickItem *item);
    void click(const QString &objectName);
    void hover(QQuickItem *item);
    // Moves the pointer to a corner where nothing reacts to it.
    void moveAway();
    void typeText(const QString &text, int delayMs = 0);
    void pressKey(int key);
    // Scrolls a flickable by the wheel until its end.
    void scrollToEnd(QQuickItem *flickable);

    QVariant eval(const QString &expression);

    GetHostSearch *hostSearch() const { return m_hostSearch.get(); }
    SearchComplex *search() const { return m_search.get(); }
    Recommendation *recommendation() const { return m_recommendation.get(); }
    PlaylistManager *player() const { return m_player.get(); }
    UserManager *users() const { return m_users.get(); }
    WebSocketClient *websocket() const { return m_websocket.get(); }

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
    QPointF centreOf(QQuickItem *item) const;
    void waitUntilStill(QQuickItem *item);

    std::unique_ptr<QTemporaryDir> m_cacheDir;
    std::unique_ptr<RoomPeer> m_roomPeer;
    std::unique_ptr<GetHostSearch> m_hostSearch;
    std::unique_ptr<SearchComplex> m_search;
    std::unique_ptr<Recommendation> m_recommendation;
    std::unique_ptr<PlaylistManager> m_player;
    std::unique_ptr<UserManager> m_users;
    std::unique_ptr<WebSocketClient> m_websocket;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
};

// A test program of this folder: the service starts once, every test gets a
// fresh harness with the host document loaded (none when it is empty), and
// the service's faults are switched off after each test.
class UiTestCase : public QObject
{
    Q_OBJECT

public:
    explicit UiTestCase(QByteArray host = {});

protected:
    std::unique_ptr<UiHarness> m_ui;

private slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    QByteArray m_host;
};

// Test programs of this folder keep their settings and account data in
// folders of their own and draw with the program's control style.
#define MIRELO_UI_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        UiHarnessEnvironment environment;                                                          \
        QApplication app(argc, argv);                                                              \
        UiHarnessEnvironment::prepareApplication();                                                \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

class UiHarnessEnvironment
{
public:
    UiHarnessEnvironment();
    ~UiHarnessEnvironment();
    static void prepareApplication();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};
