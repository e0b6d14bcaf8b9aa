/*
 * Takes the listen-together screenshots against a room server that runs as a child process.
 * RoomServerChild::start launches the server on port 0, reads the chosen port from its first
 * stdout line and exports it through MIRELO_ROOM_SERVER; freeze pauses and resumes the server with
 * signals. TogetherShots::run drives the app through scripts sent via ScreenshotRunner: the join
 * page logged out, with an empty room list, with rooms, and then one room. The other room members
 * are raw websockets opened by this tool that send protocol requests. Every wait polls a condition
 * while the event loop settles, and each picture is taken once per theme, counting failures.
 */
#include "togethershots.h"

#include "catalogue/songmaps.h"
#include "screenshotrunner.h"
#include "together/roomprotocol.h"

#include <csignal>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

// Pause used after most UI changes before the next script or picture.
constexpr int settleMs = 700;
// A chat line without an answer is marked failed after 10 s.
constexpr int chatFailMs = 10500;

// Light comes last, so after each shoot the app is left in the light theme.
const QStringList themes { QStringLiteral("dark"), QStringLiteral("light") };

} // namespace

RoomServerChild::~RoomServerChild()
{
    // There is nothing to stop if start failed or the server already exited.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A frozen server is resumed first so it can act on the termination request.
    freeze(false);
    m_process.terminate();
    // Escalates to kill if the server has not exited within 3 s; the second wait reaps it.
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

bool RoomServerChild::start()
{
    // Stdout stays separate because the port line is read from it; stderr is discarded.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Port 0 lets the server pick a free port, which it reports on its first output line.
    m_process.start(QStringLiteral(MIRELO_ROOM_EXECUTABLE),
                    { QStringLiteral("--port"), QStringLiteral("0") });
    if (!m_process.waitForStarted(5000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    // Reads until the first full line arrives or 10 s pass. On timeout there is no newline,
    // indexOf gives -1, left(-1) returns the whole buffer, and the prefix check decides the
    // result.
    while (!out.contains('\n') && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("MIRELO_ROOM_PORT="))
        return false;
    // 17 is the length of "MIRELO_ROOM_PORT=", so "MIRELO_ROOM_PORT=41234" gives 41234. A
    // non-number becomes 0, which the return value reports as failure.
    m_port = static_cast<quint16>(line.mid(17).toUInt());
    // This is set before returning so that the application, created afterwards, connects to this
    // server.
    qputenv("MIRELO_ROOM_SERVER", QStringLiteral("ws://127.0.0.1:%1").arg(m_port).toUtf8());
    return m_port != 0;
}

void RoomServerChild::freeze(bool frozen)
{
    // Only a running child has a pid that can be signalled.
    if (m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), frozen ? SIGSTOP : SIGCONT);
}

TogetherShots::TogetherShots(ScreenshotRunner &runner, RoomServerChild &rooms)
    : m_runner(runner)
    , m_rooms(rooms)
{
}

TogetherShots::~TogetherShots()
{
    // The server runs again while the member connections are closed.
    m_rooms.freeze(false);
    for (const auto &member : m_members)
        member->close();
}

int TogetherShots::shoot(const QString &name)
{
    int failures = 0;
    // The theme is switched through a script and the app settles before each grab, so the count is
    // 0, 1 or 2.
    for (const QString &theme : themes) {
        m_runner.runScript(QStringLiteral("AppTheme.isDark = %1")
                               .arg(theme == QLatin1String("dark") ? "true" : "false"));
        m_runner.settle(settleMs);
        if (!m_runner.grab(name, theme))
            ++failures;
    }
    return failures;
}

bool TogetherShots::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is checked before the deadline, so one that is already true returns at once.
    // Between checks the event loop runs for 20 ms so replies and signals get delivered.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        m_runner.settle(20);
    }
    return true;
}

bool TogetherShots::logIn()
{
    // Without this variable, run stops after the logged-out picture and counts one failure.
    const QString password = qEnvironmentVariable("MIRELO_SCREENSHOT_DEMO_PASSWORD");
    if (password.isEmpty()) {
        qWarning("MIRELO_SCREENSHOT_DEMO_PASSWORD is not set: the join page stays logged out");
        return false;
    }
    // Login completes asynchronously, so success is found by polling isLoggedIn for up to 10 s.
    m_runner.runScript(QStringLiteral("userManager.login('mirelo', '%1')").arg(password));
    return waitUntil(
        [this] { return m_runner.runScript(QStringLiteral("userManager.isLoggedIn")).toBool(); },
        10000);
}

void TogetherShots::showJoinPage()
{
    m_runner.runScript(
        QStringLiteral("BasicConfig.indexchange(1); "
                       "BasicConfig.pushPage('qrc:/Src/ComponentPage/musictogether.qml')"));
    m_runner.settle(settleMs);
}

bool TogetherShots::refreshRoomList()
{
    // Success means the list length changed within 3 s. A refresh that returns the same count
    // reports false even if the list arrived.
    const int before = m_runner.runScript(QStringLiteral("websocket.roomList.length")).toInt();
    m_runner.runScript(QStringLiteral("websocket.fetchRoomList()"));
    return waitUntil(
        [this, before] {
            return m_runner.runScript(QStringLiteral("websocket.roomList.length")).toInt()
                != before;
        },
        3000);
}

QString TogetherShots::avatarFor(const QString &userid) const
{
    // Reuses the logged-in user's avatar URL with its numeric id segment swapped:
    // ".../avatar/123/..." becomes ".../avatar/9001/..." for user 9001. A URL without such a
    // segment comes back unchanged.
    QString avatar = m_runner.runScript(QStringLiteral("userManager.avatarUrl")).toString();
    static const QRegularExpression id(QStringLiteral("/avatar/\\d+/"));
    return avatar.replace(id, QStringLiteral("/avatar/%1/").arg(userid));
}

QWebSocket *TogetherShots::addMember(const QString &room, const QString &userid,
                                     const QString &nickname)
{
    // m_members owns the sockets, so they stay open for the rest of the run until the destructor
    // closes them; callers get a raw pointer.
    auto member = std::make_shared<QWebSocket>();
    QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_rooms.port()));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userid"), userid);
    query.addQueryItem(QStringLiteral("roomid"), room);
    query.addQueryItem(QStringLiteral("nickname"), nickname);
    query.addQueryItem(QStringLiteral("avatar"), avatarFor(userid));
    url.setQuery(query);
    member->open(url);
    QWebSocket *raw = member.get();
    // A member that does not connect within 5 s is still kept and returned.
    waitUntil([raw] { return raw->state() == QAbstractSocket::ConnectedState; }, 5000);
    m_members.append(member);
    return raw;
}

void TogetherShots::send(QWebSocket *member, int action, const QString &userid,
                         const QJsonObject &params)
{
    // An empty params object is sent as no parameters at all.
    const QJsonObject request = RoomProtocol::request(
        action, userid, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
    member->sendTextMessage(
        QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    // A 150 ms pause after each request spaces the requests and lets replies come in.
    m_runner.settle(150);
}

QList<QJsonObject> TogetherShots::catalogueSongs(const QString &keyword, int count)
{
    QNetworkAccessManager network;
    // The base URL of the music service comes from MIRELO_SERVICE_BASE, and the results are read
    // from data.info.
    QUrl url(qEnvironmentVariable("MIRELO_SERVICE_BASE") + QStringLiteral("/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("keywords"), keyword);
    query.addQueryItem(QStringLiteral("pagesize"), QString::number(count));
    url.setQuery(query);
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // The reply is read even if the wait timed out. An unfinished or malformed body parses to an
    // empty array, which gives no songs.
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    const QJsonArray info = QJsonDocument::fromJson(reply->readAll())
                                .object()
                                .value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String("info"))
                                .toArray();
    reply->deleteLater();
    QList<QJsonObject> songs;
    for (const QJsonValue &value : info)
        songs.append(RoomProtocol::songParams(SongMaps::fromSearchResult(value.toObject())));
    return songs;
}

// Room "8" with two members and a queue, "jazz" with one song and an idle room.
void TogetherShots::buildRooms()
{
    // The first four songs go to room 8's queue and a fifth goes to jazz. With fewer results the
    // queues are shorter and jazz gets none.
    const QList<QJsonObject> songs = catalogueSongs(QStringLiteral("夏"), 5);
    QWebSocket *ann
        = addMember(QStringLiteral("8"), QStringLiteral("9001"), QStringLiteral("安妮"));
    addMember(QStringLiteral("8"), QStringLiteral("9002"), QStringLiteral("Bob"));
    for (int i = 0; i < songs.size() && i < 4; ++i)
        send(ann, RoomProtocol::AddSong, QStringLiteral("9001"), songs.at(i));
    QWebSocket *eve
        = addMember(QStringLiteral("jazz"), QStringLiteral("9003"), QStringLiteral("Eve"));
    if (songs.size() > 4)
        send(eve, RoomProtocol::AddSong, QStringLiteral("9003"), songs.at(4));
    addMember(QStringLiteral("午后咖啡馆"), QStringLiteral("9004"), QStringLiteral("Leo"));
}

bool TogetherShots::joinRoom(const QString &room)
{
    // The room name is placed into the script text, and the app joins as the logged-in user.
    m_runner.runScript(QStringLiteral("websocket.setUrl('%1', userManager.userid)").arg(room));
    const bool joined = waitUntil(
        [this] { return m_runner.runScript(QStringLiteral("websocket.connected")).toBool(); },
        5000);
    // Gives the room state time to arrive, then closes the loading toast whether or not the join
    // succeeded.
    m_runner.settle(1500);
    m_runner.runScript(QStringLiteral("loadingToast.close()"));
    return joined;
}

int TogetherShots::run()
{
    int failures = 0;
    // Starts logged out whatever the previous state was.
    m_runner.runScript(QStringLiteral("if (userManager.isLoggedIn) userManager.logout()"));
    showJoinPage();
    failures += shoot(QStringLiteral("together-join-loggedout"));

    if (!logIn())
        return failures + 1;
    // The result is ignored because with no rooms the list length may stay the same.
    refreshRoomList();
    m_runner.settle(settleMs);
    failures += shoot(QStringLiteral("together-join-empty"));

    buildRooms();
    if (!refreshRoomList())
        ++failures;
    m_runner.settle(1500);
    failures += shoot(QStringLiteral("together-join-rooms"));

    if (!joinRoom(QStringLiteral("8")))
        return failures + 1;
    // Indices 0 and 1 are the two room-8 members that buildRooms adds first.
    QWebSocket *ann = m_members.at(0).get();
    QWebSocket *bob = m_members.at(1).get();
    // The chat alternates between the two raw members and the app's own user, so lines from all
    // three appear.
    send(ann, RoomProtocol::Chat, QStringLiteral("9001"),
         { { QStringLiteral("message"), QStringLiteral("大家好，今天一起听夏天的歌吧") } });
    send(bob, RoomProtocol::Chat, QStringLiteral("9002"),
         { { QStringLiteral("message"), QStringLiteral("好呀！第一首就很好听") } });
    m_runner.runScript(QStringLiteral("websocket.sendChatMessage('我把喜欢的几首也加进去了')"));
    send(ann, RoomProtocol::Chat, QStringLiteral("9001"),
         { { QStringLiteral("message"), QStringLiteral("下一首是谁加的？") } });
    m_runner.settle(settleMs);

    // The server holds still: one line fails, the next one is still on its way.
    m_rooms.freeze(true);
    // With the server stopped no answer comes, so after chatFailMs this line is marked failed. The
    // next line is sent just before the picture and is still pending in it.
    m_runner.runScript(QStringLiteral("websocket.sendChatMessage('这句没有发出去，点红点重试')"));
    m_runner.settle(chatFailMs);
    m_runner.runScript(QStringLiteral("websocket.sendChatMessage('正在发送…')"));
    m_runner.settle(settleMs);
    failures += shoot(QStringLiteral("together-room"));
    m_rooms.freeze(false);

    // The server was resumed above, so the disconnect reaches a running process.
    m_runner.runScript(QStringLiteral("websocket.disconnectFromServer()"));
    m_runner.settle(settleMs);
    return failures;
}
