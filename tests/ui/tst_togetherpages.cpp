// The listen-together pages in the running program, with the real room
// client against the project's room server and the local music service.
#include "roomtestsupport.h"
#include "serviceprocess.h"
#include "uiharness.h"
#include "visualtree.h"

#include "catalogue/songmaps.h"
#include "core/servicesettings.h"
#include "together/roomprotocol.h"
#include "together/websocketclient.h"

#include <csignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Object names of the room page and the join page; the tests decide which page is showing by
// whether an item with one of these names can be found through item().
const char *roomPage = "togethermusic";
const char *joinPage = "Add_room_window";

// Holds the room server process still (SIGSTOP) until resumed: connections
// are accepted by the system but nothing is answered.
class FrozenProcess
{
public:
    // The process is stopped as soon as the guard is built. frozen() reports whether the signal
    // was delivered, so each test checks it before relying on a server that does not answer.
    explicit FrozenProcess(QProcess *process)
        : m_pid(static_cast<pid_t>(process->processId()))
    {
        m_frozen = ::kill(m_pid, SIGSTOP) == 0;
    }
    // Resuming in the destructor means a test that fails and returns early still leaves a running
    // room server for the tests after it.
    ~FrozenProcess() { resume(); }
    bool frozen() const { return m_frozen; }
    // Can be called more than once: SIGCONT is sent only while the flag is set, and the flag is
    // then cleared, so the destructor sends nothing after an explicit resume.
    void resume()
    {
        if (m_frozen)
            ::kill(m_pid, SIGCONT);
        m_frozen = false;
    }

private:
    pid_t m_pid;
    bool m_frozen = false;
};

// Phone number used for the captcha login; the local service is asked for the code it sent to this
// number.
const QString mobile = QStringLiteral("13800138000");

} // namespace

// QtTest runs the private slots in declaration order, and they share one running program, room
// server and login, so each test starts where the previous one stopped. For example,
// joinCardShowsAccountAndRooms logs in and opens room "jazz", which roomCardJoinsItsRoom later
// joins; memberPillCountsMembers creates m_peer, which the chat and queue tests then use.
class TestTogetherPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void joinPageInvitesToLogIn();
    void joinCardShowsAccountAndRooms();
    void joinWithEmptyFieldAsksForRoomId();
    void controlsWaitWhileConnecting();
    void roomCardJoinsItsRoom();
    void roomPageReplacesJoinPageOnConnection();
    void memberPillCountsMembers();
    void chatLinesSentFromTheInputBar();
    void failedLineShowsRetryMark();
    void newLinesSlideInOnce();
    void queueRowsShowTheRoomQueue();
    void queueRowActionsChangeTheRoomQueue();
    void leavingThroughDialogShowsNoError();
    void unexpectedLossShowsErrorAndJoinPage();
    void noQmlWarnings();

private:
    // The room client is the program's object named "websocket"; qobject_cast gives null if it is
    // missing or of another type, and initTestCase checks for that before any test calls through
    // it.
    WebSocketClient *client() const
    {
        return qobject_cast<WebSocketClient *>(m_ui.object(QStringLiteral("websocket")));
    }
    // Asks the harness first and falls back to a search of every item below the window's content
    // item. The result is null when neither finds the name.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = m_ui.findItem(name);
        return found ? found : itemBelow(m_ui.window()->contentItem(), name);
    }
    // Gives an empty string when no object has the name, so a comparison fails instead of
    // dereferencing null.
    QString text(const QString &name) const
    {
        QObject *object = m_ui.find(name);
        return object ? object->property("text").toString() : QString();
    }
    // False both for a missing item and for a hidden one, so a check on !shown(...) also passes
    // when the item does not exist at all.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    void openTogetherPage();
    void logIn();
    QString noticeText() const;
    void closeNotice();

    bool joinRoom(const QString &roomid);
    void leaveRoom();
    void hover(QQuickItem *target);
    QQuickItem *timelineSlot(const QString &message) const;
    QList<QJsonObject> searchSongs(const QString &keyword, int count);
    void addSongsFromPeer(int count);

    // Temporary directory that serves as home and config directory for every process started by
    // this test.
    QTemporaryDir m_home;
    std::unique_ptr<ServiceProcess> m_service;
    RoomServerProcess m_rooms;
    std::unique_ptr<RoomPeer> m_peer;
    std::unique_ptr<RoomPeer> m_opener;
    UiHarness m_ui { UiHarness::Program };
};

void TestTogetherPages::initTestCase()
{
    // No settings or keyring of the person running the tests are read or written.
    qputenv("HOME", m_home.path().toUtf8());
    // The environment is changed before any process is started, so that the service, the room
    // server and the program, all started later, inherit it.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    // The session bus is pointed at a socket path inside the temporary home that nothing creates,
    // so no real session bus is reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            ("unix:path=" + m_home.filePath(QStringLiteral("no-bus"))).toUtf8());

    m_service = std::make_unique<ServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    QVERIFY(m_rooms.start());
    // The room server's address goes into the environment first; ServiceSettings is then reloaded
    // and the harness prepared, so both come after the address is known.
    qputenv("MIRELO_ROOM_SERVER", m_rooms.address().toUtf8());
    ServiceSettings::reload();
    m_ui.prepare(m_service->baseUrl());
    QVERIFY(m_ui.start());
    // Later tests call methods on client() without a null check, so its existence is verified once
    // here.
    QVERIFY(client());
}

void TestTogetherPages::cleanupTestCase()
{
    // Closes the peer connections while the program and the room server are still running, before
    // the members are destroyed.
    m_peer.reset();
    m_opener.reset();
}

// Switches the main index and then pushes the page. The wait for an opacity of 1.0 lets its entry
// transition finish, so that later clicks land on a settled page.
void TestTogetherPages::openTogetherPage()
{
    m_ui.eval(QStringLiteral("BasicConfig.indexchange(1); "
                             "BasicConfig.pushPage('qrc:/Src/ComponentPage/musictogether.qml')"));
    QTRY_VERIFY(item(QStringLiteral("musictogether")));
    QTRY_COMPARE(item(QStringLiteral("musictogether"))->opacity(), 1.0);
}

// Full phone login: a captcha is requested, the code the service says it sent is read back, and
// the code is used to log in. The wait ends only when the program reports that it is logged in.
void TestTogetherPages::logIn()
{
    m_ui.eval(QStringLiteral("userManager.sendCaptcha('%1')").arg(mobile));
    const QString code = m_service->waitForSmsCode(mobile);
    QVERIFY(!code.isEmpty());
    m_ui.eval(QStringLiteral("userManager.loginByPhone('%1', '%2')").arg(mobile, code));
    QTRY_VERIFY(m_ui.eval(QStringLiteral("userManager.isLoggedIn")).toBool());
}

QString TestTogetherPages::noticeText() const
{
    return text(QStringLiteral("noticeMessage"));
}

// Waits until the notice is invisible rather than only calling close, so that the next click is
// not taken by a notice that is still fading out.
void TestTogetherPages::closeNotice()
{
    QObject *notice = m_ui.find(QStringLiteral("loadingToast"));
    QMetaObject::invokeMethod(notice, "close");
    QTRY_VERIFY(!notice->property("visible").toBool());
}

// Joins through the join card: room id typed into the field, then the button.
bool TestTogetherPages::joinRoom(const QString &roomid)
{
    // Returns false instead of using QVERIFY, because QVERIFY's early return only compiles in a
    // void function; callers wrap the call in QVERIFY(joinRoom(...)).
    QQuickItem *field = item(QStringLiteral("roomIdField"));
    if (!field || !field->isVisible())
        return false;
    field->setProperty("text", roomid);
    m_ui.click(item(QStringLiteral("joinRoomButton")));
    // Waits, with qWaitFor's default timeout, until the client is connected and the room page
    // exists, since either one can happen first.
    if (!QTest::qWaitFor(
            [this] { return client()->isConnected() && item(QLatin1String(roomPage)); }))
        return false;
    // The modal "connected" notice would take the clicks of the next steps.
    QObject *notice = m_ui.find(QStringLiteral("loadingToast"));
    QMetaObject::invokeMethod(notice, "close");
    // The result is whether the notice became hidden within the wait.
    return QTest::qWaitFor([notice] { return !notice->property("visible").toBool(); });
}

void TestTogetherPages::leaveRoom()
{
    // Disconnects only a client that is not already disconnected. The join page is then awaited
    // and any notice closed; closeNotice also returns when no notice was shown, since it only
    // waits for invisibility.
    if (client()->connectionState() != WebSocketClient::Disconnected)
        client()->disconnectFromServer();
    QTRY_VERIFY(item(QLatin1String(joinPage)));
    closeNotice();
}

void TestTogetherPages::hover(QQuickItem *target)
{
    QVERIFY(target);
    // Maps the item's centre to scene coordinates; for example, a 100×40 item at scene position
    // (10, 20) gives (60, 40) for the mouse.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseMove(m_ui.window(), centre.toPoint());
}

QQuickItem *TestTogetherPages::timelineSlot(const QString &message) const
{
    // Finds the list delegate that shows a message. It looks for chat or action text items whose
    // text ends with the message, so any text before the message still matches, and climbs from
    // there to the ancestor that is a direct child of the list's content item. The result is null
    // when there is no timeline or no match.
    QQuickItem *timeline = item(QStringLiteral("roomTimeline"));
    if (!timeline)
        return nullptr;
    const auto view = timeline->property("contentItem").value<QQuickItem *>();
    const QList<QQuickItem *> items = itemsBelow(view);
    for (QQuickItem *candidate : items) {
        const QString name = candidate->objectName();
        if ((name != QLatin1String("chatLineText") && name != QLatin1String("actionLineText"))
            || !candidate->property("text").toString().endsWith(message))
            continue;
        QQuickItem *slot = candidate;
        // If climbing reaches null, the text was not inside the list's content, and the search
        // moves on to the next candidate.
        while (slot && slot->parentItem() != view)
            slot = slot->parentItem();
        if (slot)
            return slot;
    }
    return nullptr;
}

// Queries the service's /search endpoint directly; for example, keyword "夏" with count 3 asks for
// "keywords=夏&pagesize=3". The wait lasts up to 10 s, and a reply without data.info gives an empty
// list.
QList<QJsonObject> TestTogetherPages::searchSongs(const QString &keyword, int count)
{
    QNetworkAccessManager network;
    QUrl url(m_service->baseUrl() + QStringLiteral("/search"));
    url.setQuery(QStringLiteral("keywords=%1&pagesize=%2").arg(keyword).arg(count));
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(10000);
    const QJsonArray info = QJsonDocument::fromJson(reply->readAll())
                                .object()
                                .value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String("info"))
                                .toArray();
    reply->deleteLater();
    QList<QJsonObject> songs;
    for (const QJsonValue &value : info)
        songs.append(value.toObject());
    return songs;
}

// The other member adds catalogue songs; the room starts the first one.
void TestTogetherPages::addSongsFromPeer(int count)
{
    // The exact size is checked so that later queue counts can rely on it. Each song is added as
    // member "2", the id under which m_peer joined.
    const QList<QJsonObject> songs = searchSongs(QStringLiteral("夏"), count);
    QCOMPARE(songs.size(), count);
    for (const QJsonObject &song : songs)
        m_peer->sendRequest(RoomProtocol::AddSong, QStringLiteral("2"),
                            RoomProtocol::songParams(SongMaps::fromSearchResult(song)));
}

void TestTogetherPages::joinPageInvitesToLogIn()
{
    // The spy is connected before the page is opened, so the single room-list request made while
    // the page is built is counted.
    QSignalSpy listed(client(), &WebSocketClient::roomListUpdated);
    openTogetherPage();
    QTRY_VERIFY(item(QLatin1String(joinPage)));
    // The room list is asked for when the page is made, logged in or not.
    QTRY_COMPARE(listed.size(), 1);
    QVERIFY(shown(QStringLiteral("roomLoginInvite")));
    QVERIFY(!shown(QStringLiteral("roomJoinContent")));

    // Only checks that the login popup opens and then closes it; the actual login happens through
    // userManager in the next test.
    m_ui.click(item(QStringLiteral("roomLoginButton")));
    QObject *login = m_ui.find(QStringLiteral("roomLoginPopup"));
    QVERIFY(login);
    QTRY_VERIFY(login->property("opened").toBool());
    QMetaObject::invokeMethod(login, "close");
    QTRY_VERIFY(!login->property("visible").toBool());
}

void TestTogetherPages::joinCardShowsAccountAndRooms()
{
    logIn();
    QTRY_VERIFY(shown(QStringLiteral("roomJoinContent")));
    QVERIFY(!shown(QStringLiteral("roomLoginInvite")));
    const QString nickname = m_ui.eval(QStringLiteral("userManager.nickname")).toString();
    QVERIFY(!nickname.isEmpty());
    // The account line is the nickname from userManager followed by a fixed suffix.
    QCOMPARE(text(QStringLiteral("joinAccountText")), nickname + "  ·  将以该账号加入房间");
    QVERIFY(!shown(QStringLiteral("joinStatusText")));

    // No room yet: the empty state. Someone opens a room; refresh lists it.
    QVERIFY(shown(QStringLiteral("roomListEmpty")));
    // A second member, "Eve" with id 7, opens room "jazz". The connection stays open so that the
    // room still exists when roomCardJoinsItsRoom clicks its card.
    m_opener = std::make_unique<RoomPeer>();
    QVERIFY(m_opener->open(
        m_rooms.memberUrl(QStringLiteral("jazz"), QStringLiteral("7"), QStringLiteral("Eve"))));
    m_ui.click(item(QStringLiteral("roomListRefreshButton")));
    QTRY_VERIFY(item(QStringLiteral("roomCard0")));
    QVERIFY(!shown(QStringLiteral("roomListEmpty")));
    QQuickItem *card = item(QStringLiteral("roomCard0"));
    QCOMPARE(card->property("roomId").toString(), QStringLiteral("jazz"));
    QStringList texts;
    // Collects the texts of the card's visible children that have a textFormat property, that is,
    // its text items.
    for (QQuickItem *child : itemsBelow(card)) {
        if (child->property("textFormat").isValid() && child->isVisible())
            texts.append(child->property("text").toString());
    }
    QVERIFY2(texts.contains(QStringLiteral("房间 jazz")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("空闲中")));
    // "1人" because only the opener is in the room.
    QVERIFY(texts.contains(QStringLiteral("1人")));
}

void TestTogetherPages::joinWithEmptyFieldAsksForRoomId()
{
    // The URL is saved to show that a join rejected by validation did not change the client's
    // target.
    const QString url = client()->url();
    item(QStringLiteral("roomIdField"))->setProperty("text", QString());
    m_ui.click(item(QStringLiteral("joinRoomButton")));
    QObject *notice = m_ui.find(QStringLiteral("loadingToast"));
    QVERIFY(notice->property("visible").toBool());
    QCOMPARE(notice->property("mode").toString(), QStringLiteral("error"));
    QCOMPARE(noticeText(), QStringLiteral("请输入房间号"));
    QCOMPARE(client()->connectionState(), WebSocketClient::Disconnected);
    QCOMPARE(client()->url(), url);
    closeNotice();
}

void TestTogetherPages::controlsWaitWhileConnecting()
{
    QQuickItem *field = item(QStringLiteral("roomIdField"));
    QQuickItem *button = item(QStringLiteral("joinRoomButton"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("开始一起听！"));
    // With the server stopped, the system still accepts the connection but the handshake is never
    // answered, so the client stays in Connecting long enough to inspect the controls.
    FrozenProcess frozen(m_rooms.process());
    QVERIFY(frozen.frozen());

    field->setProperty("text", QStringLiteral("9"));
    m_ui.click(button);
    // Checked without waiting: the state changes synchronously inside the click.
    QCOMPARE(client()->connectionState(), WebSocketClient::Connecting);
    QCOMPARE(text(QStringLiteral("joinStatusText")), QStringLiteral("正在连接..."));
    QCOMPARE(item(QStringLiteral("joinStatusText"))->property("color").value<QColor>(),
             QColor("#4FC3F7"));
    QVERIFY(!field->isEnabled());
    QCOMPARE(button->property("text").toString(), QStringLiteral("连接中..."));
    // QTRY because the button's opacity is animated.
    QTRY_COMPARE(button->opacity(), 0.6);

    // The waiting notice is put away; a room card still does nothing.
    closeNotice();
    // While a connection is being made, neither the "jazz" card nor a second button click changes
    // the field or the client's room id; both stay "9".
    m_ui.click(item(QStringLiteral("roomCard0")));
    m_ui.click(button);
    QCOMPARE(field->property("text").toString(), QStringLiteral("9"));
    QCOMPARE(client()->roomid(), QStringLiteral("9"));
    QCOMPARE(client()->connectionState(), WebSocketClient::Connecting);

    // Once resumed, the pending handshake completes and the room page for "9" appears.
    frozen.resume();
    QTRY_VERIFY(item(QLatin1String(roomPage)));
    QCOMPARE(text(QStringLiteral("roomIdText")), QStringLiteral("9"));
    leaveRoom();
}

void TestTogetherPages::roomCardJoinsItsRoom()
{
    QTRY_VERIFY(item(QStringLiteral("roomCard0")));
    // Waits for the controls to be enabled again after the previous leave before clicking the
    // card, which fills the field with the card's room id and joins.
    QTRY_VERIFY(item(QStringLiteral("roomIdField"))->isEnabled());
    QCOMPARE(item(QStringLiteral("joinRoomButton"))->opacity(), 1.0);
    m_ui.click(item(QStringLiteral("roomCard0")));
    QCOMPARE(item(QStringLiteral("roomIdField"))->property("text").toString(),
             QStringLiteral("jazz"));
    QTRY_VERIFY(item(QLatin1String(roomPage)));
    QCOMPARE(text(QStringLiteral("roomIdText")), QStringLiteral("jazz"));
    leaveRoom();
    // Eve leaves, because no later test needs room "jazz".
    m_opener.reset();
}

void TestTogetherPages::roomPageReplacesJoinPageOnConnection()
{
    // The page is opened again before joining; joinRoom fails unless the room id field is visible.
    openTogetherPage();
    QVERIFY(joinRoom(QStringLiteral("8")));
    QTRY_VERIFY(!item(QLatin1String(joinPage)));
    QCOMPARE(text(QStringLiteral("roomIdText")), QStringLiteral("8"));
    // The playlist manager's type is 1 while in a room; leavingThroughDialogShowsNoError checks
    // that it is back to 0 after leaving.
    QCOMPARE(m_ui.eval(QStringLiteral("playlistmanager.type")).toInt(), 1);
    // The queue drawer starts open at the right edge.
    QQuickItem *drawer = item(QStringLiteral("queueDrawer"));
    QQuickItem *page = item(QLatin1String(roomPage));
    // The open drawer sits 380 from the right edge and the closed one 26; for a page 1000 wide
    // that is x = 620 open and x = 974 closed.
    QCOMPARE(drawer->x(), page->width() - 380);
    m_ui.click(item(QStringLiteral("queueDrawerTab")));
    QTRY_COMPARE(drawer->x(), page->width() - 26);
    m_ui.click(item(QStringLiteral("queueDrawerTab")));
    QTRY_COMPARE(drawer->x(), page->width() - 380);

    // Every connection makes the room page anew.
    QPointer<QQuickItem> first = page;
    leaveRoom();
    QVERIFY(joinRoom(QStringLiteral("8")));
    QVERIFY(!first);
}

void TestTogetherPages::memberPillCountsMembers()
{
    // Only the program's client is in room "8" so far; Bob, with id 2, joins as m_peer.
    QTRY_COMPARE(text(QStringLiteral("memberCountText")), QStringLiteral("1 人在线"));
    m_peer = std::make_unique<RoomPeer>();
    QVERIFY(m_peer->open(
        m_rooms.memberUrl(QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("Bob"))));
    QTRY_COMPARE(text(QStringLiteral("memberCountText")), QStringLiteral("2 人在线"));

    QVERIFY(!shown(QStringLiteral("memberPanel")));
    hover(item(QStringLiteral("memberPill")));
    QTRY_VERIFY(shown(QStringLiteral("memberPanel")));
    QQuickItem *members = item(QStringLiteral("roomMemberList"));
    QCOMPARE(members->property("count").toInt(), 2);
    // The panel's height is 38 per member plus 64; for two members, 2 × 38 + 64 = 140.
    QCOMPARE(m_ui.find(QStringLiteral("memberPanel"))->property("height").toReal(), 2 * 38.0 + 64);
    QStringList names;
    for (QQuickItem *child : itemsBelow(members)) {
        const QString name = child->property("text").toString();
        if (child->property("textFormat").isValid() && !name.isEmpty())
            names.append(name);
    }
    QCOMPARE(names.size(), 2);
    QVERIFY(names.contains(QStringLiteral("Bob")));
    QVERIFY(names.contains(m_ui.eval(QStringLiteral("userManager.nickname")).toString()));
    // A point away from the pill, so the panel closes once the mouse leaves.
    QTest::mouseMove(m_ui.window(), QPoint(600, 500));
    QTRY_VERIFY(!shown(QStringLiteral("memberPanel")));

    // A member list message without "client_list" changes nothing.
    emit client()->clientListUpdated(QJsonObject { { QStringLiteral("action"), 211 } });
    emit client()->clientListUpdated(
        QJsonObject { { QStringLiteral("action"), 212 },
                      { QStringLiteral("clients"), QJsonArray { QJsonObject {} } } });
    QCOMPARE(text(QStringLiteral("memberCountText")), QStringLiteral("2 人在线"));
}

void TestTogetherPages::chatLinesSentFromTheInputBar()
{
    QQuickItem *field = item(QStringLiteral("chatInputField"));
    QVERIFY(field);
    // The client's message list is counted before and after each attempt to tell whether a line
    // was added.
    const int before = client()->messages().size();
    field->forceActiveFocus();

    // Blanks only: nothing is sent, the field keeps its text.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_ui.window(), ' ');
    QTest::keyClick(m_ui.window(), Qt::Key_Return);
    QCOMPARE(client()->messages().size(), before);
    QCOMPARE(field->property("text").toString(), QStringLiteral("   "));

    // Surrounding blanks are allowed: the field is cleared and exactly one line is added, and the
    // timeline slot is then matched on the text without the blanks.
    field->setProperty("text", QStringLiteral("  大家好  "));
    QTest::keyClick(m_ui.window(), Qt::Key_Return);
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(client()->messages().size(), before + 1);
    QTRY_VERIFY(timelineSlot(QStringLiteral("大家好")));
    // The echo of the room confirms the line: no mark is left.
    QTRY_VERIFY(m_peer->count([](const QJsonObject &o) {
        return o.value(QLatin1String("action")).toInt() == 301;
    }) >= 1);
    QQuickItem *slot = timelineSlot(QStringLiteral("大家好"));
    QQuickItem *mark = itemBelow(slot, QStringLiteral("chatStatusMark"));
    QTRY_VERIFY(!mark->isVisible());

    // A line from the other member, its text shown as it was typed.
    m_peer->sendRequest(RoomProtocol::Chat, QStringLiteral("2"),
                        QJsonObject { { QStringLiteral("message"), QStringLiteral("<b>嗨</b>") } });
    QTRY_VERIFY(timelineSlot(QStringLiteral("<b>嗨</b>")));
    QQuickItem *remote = timelineSlot(QStringLiteral("<b>嗨</b>"));
    QQuickItem *remoteText = nullptr;
    for (QQuickItem *child : itemsBelow(remote)) {
        if (child->objectName() == QLatin1String("chatLineText"))
            remoteText = child;
    }
    QVERIFY(remoteText);
    QCOMPARE(remoteText->property("textFormat").toInt(), int(Qt::PlainText));
    // Lines from other members have no send status, so the mark stays hidden.
    QVERIFY(!itemBelow(remote, QStringLiteral("chatStatusMark"))->isVisible());
}

void TestTogetherPages::failedLineShowsRetryMark()
{
    // The room server is stopped: the line gets no echo and fails after 10 s.
    FrozenProcess frozen(m_rooms.process());
    QVERIFY(frozen.frozen());

    QQuickItem *field = item(QStringLiteral("chatInputField"));
    field->setProperty("text", QStringLiteral("稍后再发"));
    m_ui.click(item(QStringLiteral("chatSendButton")));
    QTRY_VERIFY(timelineSlot(QStringLiteral("稍后再发")));
    // Looks up the slot afresh on each call rather than keeping a pointer to it between steps.
    auto marks = [this](const char *name) {
        QQuickItem *slot = timelineSlot(QStringLiteral("稍后再发"));
        return itemBelow(slot, QLatin1String(name));
    };
    QVERIFY(marks("chatSendingMark")->isVisible());
    QVERIFY(!marks("chatFailedMark")->isVisible());
    // Twelve seconds leaves a margin over the 10 s after which an unanswered line counts as
    // failed.
    QTRY_VERIFY_WITH_TIMEOUT(marks("chatFailedMark")->isVisible(), 12000);
    QVERIFY(!marks("chatSendingMark")->isVisible());

    // Clicking the mark sends the line again: back to the spinner.
    m_ui.click(marks("chatFailedMark"));
    QTRY_VERIFY(marks("chatSendingMark")->isVisible());
    QVERIFY(!marks("chatFailedMark")->isVisible());
    // The retried line is back in the client's message list with the status "sending".
    QVERIFY(std::any_of(client()->messages().cbegin(), client()->messages().cend(),
                        [](const QVariant &line) {
                            return line.toMap().value("message") == "稍后再发"
                                && line.toMap().value("status") == "sending";
                        }));

    // The server answers again and the line is confirmed.
    frozen.resume();
    // After the server resumes, the retried line's echo clears the spinner.
    QTRY_VERIFY_WITH_TIMEOUT(!marks("chatSendingMark")->isVisible(), 5000);
    QVERIFY(!marks("chatFailedMark")->isVisible());
}

void TestTogetherPages::newLinesSlideInOnce()
{
    m_peer->sendRequest(RoomProtocol::Chat, QStringLiteral("2"),
                        QJsonObject { { QStringLiteral("message"), QStringLiteral("第一句") } });
    QTRY_VERIFY(timelineSlot(QStringLiteral("第一句")));
    // Just arrived: it starts to the left and fades in.
    QQuickItem *slot = timelineSlot(QStringLiteral("第一句"));
    // Right after arrival a line is either still left of its place or not yet fully visible; the
    // message printed on failure is the slot's x.
    QVERIFY2(slot->x() < 0 || slot->opacity() < 1, qPrintable(QString::number(slot->x())));
    QTRY_COMPARE(slot->x(), 0.0);

    // Once settled, a later line does not make it slide again.
    QTRY_COMPARE(slot->opacity(), 1.0);
    m_peer->sendRequest(RoomProtocol::Chat, QStringLiteral("2"),
                        QJsonObject { { QStringLiteral("message"), QStringLiteral("第二句") } });
    QTRY_VERIFY(timelineSlot(QStringLiteral("第二句")));
    QQuickItem *second = timelineSlot(QStringLiteral("第二句"));
    // The new line animates in while the settled one keeps x = 0 and full opacity.
    QVERIFY(second->x() < 0 || second->opacity() < 1);
    QQuickItem *earlier = timelineSlot(QStringLiteral("第一句"));
    QVERIFY(earlier);
    QCOMPARE(earlier->x(), 0.0);
    QCOMPARE(earlier->opacity(), 1.0);
    // The list follows its end.
    QQuickItem *timeline = item(QStringLiteral("roomTimeline"));
    QTRY_VERIFY(timeline->property("atYEnd").toBool());
}

void TestTogetherPages::queueRowsShowTheRoomQueue()
{
    addSongsFromPeer(3);
    QTRY_COMPARE(text(QStringLiteral("queueCountText")), QStringLiteral("3首"));
    QTRY_VERIFY(item(QStringLiteral("queueRow2")));
    // The room starts the first added song, so the current index becomes 0.
    QTRY_COMPARE(m_ui.eval(QStringLiteral("playlistmanager.currentIndex")).toInt(), 0);

    QQuickItem *current = item(QStringLiteral("queueRow0"));
    QQuickItem *other = item(QStringLiteral("queueRow1"));
    auto part
        = [](QQuickItem *row, const char *name) { return itemBelow(row, QLatin1String(name)); };
    QTRY_VERIFY(part(current, "queuePlayingAnimation")->isVisible());
    QVERIFY(!part(current, "queuePosition")->isVisible());
    QVERIFY(part(other, "queuePosition")->isVisible());
    // The number shown is the row index plus one, written with two digits; row 1 shows "02".
    QCOMPARE(part(other, "queuePosition")->property("text").toString(), QStringLiteral("02"));
    QVERIFY(!part(other, "queuePlayingAnimation")->isVisible());
    // The adder's avatar sits on the cover only when the room names one.
    QVERIFY(!part(other, "queueAdderAvatar")->isVisible());

    // Hover actions for every row but the current one.
    hover(current);
    // Actions that must not show announce nothing: only time shows it.
    QTest::qWait(100);
    QVERIFY(!part(current, "queueRowActions")->isVisible());
    hover(other);
    QTRY_VERIFY(part(other, "queueRowActions")->isVisible());
    QVERIFY(!part(current, "queueRowActions")->isVisible());

    // The header's play button follows the player and pauses the room.
    QObject *playPause = m_ui.find(QStringLiteral("queuePlayPauseButton"));
    // Playing starts once the song's first part has been fetched from the service.
    QTRY_COMPARE_WITH_TIMEOUT(playPause->property("iconSource").toUrl(),
                              QUrl("qrc:/image/paused.png"), 20000);
    m_ui.click(item(QStringLiteral("queuePlayPauseButton")));
    QTRY_VERIFY(m_ui.eval(QStringLiteral("playlistmanager.isPaused")).toBool());
    QTRY_COMPARE(playPause->property("iconSource").toUrl(), QUrl("qrc:/image/play.png"));
}

void TestTogetherPages::queueRowActionsChangeTheRoomQueue()
{
    auto titleOf = [this](int row) {
        QQuickItem *found = item(QStringLiteral("queueRow%1").arg(row));
        return found ? found->property("title").toString() : QString();
    };
    // Hovers the row first, because its action buttons only become visible while the mouse is over
    // it.
    auto act = [this](int row, const char *action) {
        QQuickItem *target = item(QStringLiteral("queueRow%1").arg(row));
        QVERIFY(target);
        hover(target);
        QQuickItem *button = itemBelow(target, QLatin1String(action));
        QTRY_VERIFY(button->isVisible());
        m_ui.click(button);
    };
    // Trace with titles A, B, C: moving row 2 to the top gives A, C, B; removing row 2 gives A, C;
    // "play now" on row 1 makes C current, and row 0 then shows its position again.
    const QString first = titleOf(0);
    const QString second = titleOf(1);
    const QString third = titleOf(2);
    QVERIFY(!third.isEmpty());

    // "To top" lets the song play right after the current one.
    act(2, "queueToTop");
    QTRY_COMPARE(titleOf(1), third);
    QCOMPARE(titleOf(2), second);

    act(2, "queueRemove");
    QTRY_COMPARE(text(QStringLiteral("queueCountText")), QStringLiteral("2首"));
    QCOMPARE(titleOf(0), first);
    QCOMPARE(titleOf(1), third);

    act(1, "queuePlayNow");
    QTRY_COMPARE(m_ui.eval(QStringLiteral("playlistmanager.currentTitle")).toString(), third);
    QTRY_VERIFY(
        itemBelow(item(QStringLiteral("queueRow1")), QStringLiteral("queuePlayingAnimation"))
            ->isVisible());
    QVERIFY(
        itemBelow(item(QStringLiteral("queueRow0")), QStringLiteral("queuePosition"))->isVisible());
}

void TestTogetherPages::leavingThroughDialogShowsNoError()
{
    // Any notice left by an earlier test is closed so that it cannot take the click on the leave
    // button.
    QObject *notice = m_ui.find(QStringLiteral("loadingToast"));
    QMetaObject::invokeMethod(notice, "close");
    QTRY_VERIFY(!notice->property("visible").toBool());

    m_ui.click(item(QStringLiteral("leaveRoomButton")));
    QObject *dialog = m_ui.find(QStringLiteral("leaveDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Cancel keeps the room.
    m_ui.click(item(QStringLiteral("leaveCancelButton")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(client()->isConnected());

    m_ui.click(item(QStringLiteral("leaveRoomButton")));
    QTRY_VERIFY(dialog->property("opened").toBool());
    m_ui.click(item(QStringLiteral("leaveConfirmButton")));
    QTRY_VERIFY(item(QLatin1String(joinPage)));
    QVERIFY(!item(QLatin1String(roomPage)));
    QCOMPARE(client()->connectionState(), WebSocketClient::Disconnected);
    // Leaving through the dialog sets the playlist type back to 0, as it was outside a room.
    QCOMPARE(m_ui.eval(QStringLiteral("playlistmanager.type")).toInt(), 0);
    // A notice that must not show announces nothing: only time shows it.
    QTest::qWait(300);
    QVERIFY(!notice->property("visible").toBool());
}

void TestTogetherPages::unexpectedLossShowsErrorAndJoinPage()
{
    // The previous test left the room, so the join page is showing and the join card is used
    // again.
    QVERIFY(joinRoom(QStringLiteral("8")));
    QObject *notice = m_ui.find(QStringLiteral("loadingToast"));
    m_peer.reset();
    m_opener.reset();
    // Both peers are closed and the room server stopped, so the client loses its connection
    // without leaving.
    m_rooms.stop();
    // While the client tries to come back, the room page stays and says so.
    QTRY_COMPARE(client()->connectionState(), WebSocketClient::Reconnecting);
    QTRY_VERIFY(timelineSlot(QStringLiteral("重新连接中…")));
    QVERIFY(item(QLatin1String(roomPage)));
    QVERIFY(!notice->property("visible").toBool());
    // Without further tries the notices of a lost connection follow.
    client()->setAutoReconnect(false);
    QTRY_VERIFY(item(QLatin1String(joinPage)));
    QVERIFY(notice->property("visible").toBool());
    QCOMPARE(notice->property("mode").toString(), QStringLiteral("error"));
    closeNotice();

    // Joining while the server is gone ends in a failure status line: the
    // client's failure text or the socket's error, whichever came last.
    item(QStringLiteral("roomIdField"))->setProperty("text", QStringLiteral("8"));
    m_ui.click(item(QStringLiteral("joinRoomButton")));
    // The server is still stopped, so the connection attempt fails; red is the failure colour of
    // the status line.
    QTRY_COMPARE(client()->connectionState(), WebSocketClient::Disconnected);
    QTRY_COMPARE(item(QStringLiteral("joinStatusText"))->property("color").value<QColor>(),
                 QColor("#FF4D4F"));
    const QString status = text(QStringLiteral("joinStatusText"));
    QVERIFY2(status == QStringLiteral("连接失败，请检查网络或稍后重试")
                 || status.contains(QStringLiteral("refused"), Qt::CaseInsensitive),
             qPrintable(status));
    // After the failure the field is enabled again, so the user can retry.
    QVERIFY(item(QStringLiteral("roomIdField"))->isEnabled());
    closeNotice();
}

// Declared last, so it runs after every other test and sees the QML warnings the harness collected
// during all of them.
void TestTogetherPages::noQmlWarnings()
{
    const QStringList warnings = m_ui.qmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// QTEST_MAIN creates the application object and runs the slots in order; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTogetherPages)
#include "tst_togetherpages.moc"
