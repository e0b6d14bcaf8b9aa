// Holds many members in many rooms of mirelo-room for a while: every member
// chats every few seconds and sends heartbeats, each room plays short songs
// with progress broadcasts. Checks that every chat line reached every member
// of its room and every heartbeat was answered; reports the server's CPU time
// and memory from /proc. With --nodes 2 the members are spread over two nodes
// sharing their rooms through a redis-server started for the run.
#include <cstdio>
#include <memory>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <unistd.h>
#include <vector>

namespace {

// CPU time in seconds and resident and peak memory in KiB of one process, as read from /proc;
// fields stay 0 when a file cannot be opened.
struct Usage
{
    double cpuSeconds = 0;
    qint64 rssKb = 0;
    qint64 peakKb = 0;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The command name in parentheses may hold spaces, so splitting starts two characters
        // after the last ')', where field 3 begins. Field 14 is then index 11 and field 15 is
        // index 12, and their clock ticks are divided by _SC_CLK_TCK to give seconds.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the whole line.
        if (fields.size() > 13)
            usage.cpuSeconds
                = static_cast<double>(fields.at(11).toLongLong() + fields.at(12).toLongLong())
                / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // A line such as "VmRSS:   5120 kB" simplifies to three parts, the second being the
            // number in KiB; VmHWM is the peak resident size.
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
                usage.rssKb = parts.at(1).toLongLong();
            if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
                usage.peakKb = parts.at(1).toLongLong();
        }
    }
    return usage;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One room member on its own WebSocket, tallying what the server sends it so that main can check
// delivery after the run.
class Member : public QObject
{
public:
    Member(int memberIndex, int roomIndex)
        : index(memberIndex)
        , room(roomIndex)
    {
        // Every frame counts in framesIn. Heartbeat answers are told apart by their type and other
        // frames by their action number, with chat text kept in a set so the final check is a
        // lookup by text. A frame counts as an error only when its status is error and its action
        // is none of 301, 213 and 209.
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            ++framesIn;
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.value(QLatin1String("type")).toString() == QLatin1String("heartbeat")) {
                ++heartbeatsAnswered;
                return;
            }
            const int action = o.value(QLatin1String("action")).toInt();
            if (action == 301)
                chats.insert(o.value(QLatin1String("data")).toObject().value("message").toString());
            else if (action == 213)
                ++progress;
            else if (action == 209)
                ++songChanges;
            else if (o.value(QLatin1String("status")).toString() == QLatin1String("error"))
                ++errors;
        });
        // Any disconnect marks the member dropped; the tick then stops sending for it, and the run
        // fails.
        connect(&socket, &QWebSocket::disconnected, this, [this] { dropped = true; });
    }

    void open(quint16 port)
    {
        QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port));
        QUrlQuery query;
        // Identity and room go in the query string: with 20 rooms, member 25 joins as u25 in
        // room5.
        query.addQueryItem(QStringLiteral("userid"), QStringLiteral("u%1").arg(index));
        query.addQueryItem(QStringLiteral("roomid"), QStringLiteral("room%1").arg(room));
        query.addQueryItem(QStringLiteral("nickname"), QStringLiteral("成员%1").arg(index));
        query.addQueryItem(QStringLiteral("avatar"), QString());
        url.setQuery(query);
        socket.open(url);
    }

    // Requests carry the action and the member's user id; params are added only when they are
    // non-empty.
    void send(int action, const QJsonObject &params = {})
    {
        QJsonObject request { { "action", action },
                              { "userid", QStringLiteral("u%1").arg(index) } };
        if (!params.isEmpty())
            request.insert("params", params);
        socket.sendTextMessage(compact(request));
    }

    QString chat()
    {
        // Texts are unique per member and message, such as m7-3 for member 7's third line, so the
        // lines of one room never collide in the sets.
        const QString text = QStringLiteral("m%1-%2").arg(index).arg(++chatsSent);
        send(300, { { "message", text } });
        return text;
    }

    void heartbeat()
    {
        // Counted on sending; the reply is counted in the receive handler, and the run needs both
        // totals to be equal.
        ++heartbeatsSent;
        socket.sendTextMessage(compact(
            { { "type", "heartbeat" }, { "timestamp", QDateTime::currentMSecsSinceEpoch() } }));
    }

    const int index;
    const int room;
    QWebSocket socket;
    QSet<QString> chats;
    int chatsSent = 0;
    int heartbeatsSent = 0;
    int heartbeatsAnswered = 0;
    int progress = 0;
    int songChanges = 0;
    int errors = 0;
    qint64 framesIn = 0;
    bool dropped = false;
};

// A room server on a free port; returns the port, 0 when it did not start.
quint16 startServer(QProcess &server, const QString &binary, const QStringList &arguments)
{
    // The server's errors pass through to this terminal while its standard output is read. It is
    // told to take port 0, and its first output line is read: the number after the first '=' is
    // the port. A line without one, or no line within 10 s, gives 0.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(binary, QStringList { "--port", "0" } + arguments);
    if (!server.waitForReadyRead(10000))
        return 0;
    const QByteArray line = server.readLine().trimmed();
    return static_cast<quint16>(line.mid(line.indexOf('=') + 1).toUInt());
}

// Pumps events in slices of up to 20 ms until the condition holds or the time runs out. It returns
// either way, so callers check the outcome themselves.
void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions(
        { { "clients", "Members (200).", "n", "200" },
          { "rooms", "Rooms (20).", "n", "20" },
          { "seconds", "Length of the steady phase (60).", "s", "60" },
          { "server", "mirelo-room to start.", "path", MIRELO_ROOM_BINARY },
          { "nodes", "Room server nodes sharing a Redis (1: one process).", "n", "1" } });
    parser.process(app);
    const int clients = parser.value("clients").toInt();
    // At least one room, so i % rooms below never divides by zero.
    const int rooms = qMax(1, parser.value("rooms").toInt());
    const int seconds = parser.value("seconds").toInt();

    const int nodeCount = qMax(1, parser.value("nodes").toInt());
    // Every member comes from 127.0.0.1: lift the caps on what one address may hold.
    QStringList arguments { "--address-connections", QString::number(clients + 10),
                            "--address-rooms", QString::number(rooms) };
    QProcess redis;
    QTemporaryDir redisFolder;
    if (nodeCount > 1) {
        // A free port is found by listening on port 0 and closing again; that port is then handed
        // to redis-server.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString redisPort = QString::number(probe.serverPort());
        probe.close();
        redis.setWorkingDirectory(redisFolder.path());
        // Runs with persistence off, in a temporary working folder.
        redis.start(
            "redis-server",
            { "--port", redisPort, "--bind", "127.0.0.1", "--save", "", "--appendonly", "no" });
        QByteArray output;
        // Output is gathered until the ready line appears or 10 s pass with nothing new.
        while (!output.contains("Ready to accept") && redis.waitForReadyRead(10000))
            output += redis.readAll();
        if (!output.contains("Ready to accept")) {
            std::fprintf(stderr, "redis-server did not start\n");
            return 2;
        }
        // Every node gets the same arguments plus this Redis address, through which the nodes
        // share their rooms.
        arguments << "--redis" << QStringLiteral("redis://127.0.0.1:%1").arg(redisPort);
    }
    std::vector<std::unique_ptr<QProcess>> servers;
    std::vector<quint16> ports;
    for (int n = 0; n < nodeCount; ++n) {
        servers.push_back(std::make_unique<QProcess>());
        ports.push_back(startServer(*servers.back(), parser.value("server"), arguments));
        // A node that does not start ends the run with exit code 2, as a Redis that does not start
        // does.
        if (ports.back() == 0) {
            std::fprintf(stderr, "room server did not start\n");
            return 2;
        }
    }
    // Memory before any member connects, reported as idle.
    std::vector<Usage> idle;
    for (const auto &server : servers)
        idle.push_back(usageOf(server->processId()));

    std::vector<std::unique_ptr<Member>> members;

    // True once every member created so far is connected.
    const auto allConnected = [&members] {
        for (const auto &m : members)
            if (m->socket.state() != QAbstractSocket::ConnectedState)
                return false;
        return true;
    };
    // A few at a time: the server lets one address have only a few requests under way.
    constexpr int batch = 8;
    // After every 8th member is opened, the loop waits up to 10 s for all members opened so far.
    for (int i = 0; i < clients; ++i) {
        members.push_back(std::make_unique<Member>(i, i % rooms));
        // Neighbours in a room sit on different nodes.
        members.back()->open(ports[static_cast<size_t>((i / rooms) % nodeCount)]);
        if ((i + 1) % batch == 0)
            waitUntil(allConnected, 10000);
    }
    // Stragglers get up to 30 s more; members still unconnected are counted and fail the run.
    waitUntil(allConnected, 30000);
    int connected = 0;
    for (const auto &m : members)
        connected += m->socket.state() == QAbstractSocket::ConnectedState ? 1 : 0;

    // Each room gets three 20-second songs, so songs end and advance during the run.
    for (int r = 0; r < rooms && r < clients; ++r) {
        for (int s = 0; s < 3; ++s)
            members[static_cast<size_t>(r)]->send(
                205,
                { { "songname", QStringLiteral("歌%1").arg(s) },
                  { "songhash", QStringLiteral("r%1s%2").arg(r).arg(s) },
                  { "singername", "歌手" },
                  { "albumname", "专辑" },
                  { "duration", "0:20" },
                  { "coverurl", "" } });
    }

    // Chat every 5 s and heartbeat every 10 s per member, spread over the period.
    std::vector<QStringList> sentByRoom(static_cast<size_t>(rooms));
    QTimer tick;
    int tickCount = 0;
    // Ticks every 100 ms. Member i chats when tick + i is a multiple of 50 (every 5 s) and sends a
    // heartbeat when tick + 3i is a multiple of 100 (every 10 s). Member 7 chats at ticks 43, 93,
    // 143 and sends heartbeats at 79, 179, so the load is spread out rather than bursting.
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++tickCount;
        for (const auto &m : members) {
            if (m->dropped)
                continue;
            if ((tickCount + m->index) % 50 == 0)
                sentByRoom[static_cast<size_t>(m->room)] << m->chat();
            if ((tickCount + m->index * 3) % 100 == 0)
                m->heartbeat();
        }
    });

    // The CPU baseline is taken just before the steady phase, so setup is not counted.
    std::vector<Usage> before;
    for (const auto &server : servers)
        before.push_back(usageOf(server->processId()));
    const Usage redisBefore = nodeCount > 1 ? usageOf(redis.processId()) : Usage();
    QElapsedTimer clock;
    clock.start();
    tick.start();
    // The limit is 1 s beyond the wanted length, so the clock condition, not the timeout, ends the
    // wait.
    waitUntil([&] { return clock.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
    tick.stop();
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    std::vector<Usage> during;
    for (const auto &server : servers)
        during.push_back(usageOf(server->processId()));
    const Usage redisDuring = nodeCount > 1 ? usageOf(redis.processId()) : Usage();
    waitUntil([] { return false; }, 2000); // let the last answers arrive

    qint64 lost = 0;
    qint64 expected = 0;
    int heartbeatsSent = 0;
    int heartbeatsAnswered = 0;
    int dropped = 0;
    int errors = 0;
    qint64 frames = 0;
    qint64 progress = 0;
    qint64 songChanges = 0;
    for (const auto &m : members) {
        dropped += m->dropped ? 1 : 0;
        errors += m->errors;
        frames += m->framesIn;
        progress += m->progress;
        songChanges += m->songChanges;
        heartbeatsSent += m->heartbeatsSent;
        heartbeatsAnswered += m->heartbeatsAnswered;
        // Every member expects every line sent in its room, its own included. A room of 10 members
        // each sending 12 lines gives 120 lines and 1200 expected deliveries.
        for (const QString &text : sentByRoom[static_cast<size_t>(m->room)]) {
            ++expected;
            lost += m->chats.contains(text) ? 0 : 1;
        }
    }
    qint64 chatsSent = 0;
    for (const QStringList &list : sentByRoom)
        chatsSent += list.size();

    std::printf("members connected      %d of %d in %d rooms\n", connected, clients, rooms);
    std::printf("steady phase           %.1f s\n", elapsed);
    std::printf("chat lines sent        %lld (%.1f/s)\n", static_cast<long long>(chatsSent),
                static_cast<double>(chatsSent) / elapsed);
    std::printf("chat deliveries        %lld expected, %lld lost\n",
                static_cast<long long>(expected), static_cast<long long>(lost));
    std::printf("heartbeats             %d sent, %d answered\n", heartbeatsSent,
                heartbeatsAnswered);
    std::printf("progress broadcasts    %lld received (%.2f per member per 5 s)\n",
                static_cast<long long>(progress),
                static_cast<double>(progress) / clients / (elapsed / 5.0));
    std::printf("song changes received  %lld\n", static_cast<long long>(songChanges));
    std::printf("frames received        %lld (%.0f/s)\n", static_cast<long long>(frames),
                static_cast<double>(frames) / elapsed);
    std::printf("error answers          %d, connections dropped %d\n", errors, dropped);
    for (size_t n = 0; n < servers.size(); ++n) {
        // Only CPU spent during the steady phase counts: 3 s of CPU in 60 s shows as 5 % of one
        // core.
        const double cpu = during[n].cpuSeconds - before[n].cpuSeconds;
        const QString name
            = nodeCount > 1 ? QStringLiteral("node %1").arg(n + 1) : QStringLiteral("server");
        std::printf("%-23s%.2f s in %.1f s = %.1f %% of one core\n",
                    qPrintable(name + QStringLiteral(" CPU")), cpu, elapsed, 100.0 * cpu / elapsed);
        std::printf("%-23s%lld KiB idle, %lld KiB now, %lld KiB peak\n",
                    qPrintable(name + QStringLiteral(" memory")),
                    static_cast<long long>(idle[n].rssKb), static_cast<long long>(during[n].rssKb),
                    static_cast<long long>(during[n].peakKb));
    }
    if (nodeCount > 1) {
        const double cpu = redisDuring.cpuSeconds - redisBefore.cpuSeconds;
        std::printf("redis CPU              %.2f s in %.1f s = %.1f %% of one core\n", cpu, elapsed,
                    100.0 * cpu / elapsed);
        std::printf("redis memory           %lld KiB now, %lld KiB peak\n",
                    static_cast<long long>(redisDuring.rssKb),
                    static_cast<long long>(redisDuring.peakKb));
    }

    // Member sockets are destroyed before the servers are stopped.
    members.clear();
    for (const auto &server : servers) {
        server->terminate();
        server->waitForFinished(3000);
    }
    if (nodeCount > 1) {
        redis.terminate();
        redis.waitForFinished(3000);
    }
    // The run passes only with every member connected, no chat line lost, no drop, no error answer
    // and every heartbeat answered.
    const bool ok = connected == clients && lost == 0 && dropped == 0 && errors == 0
        && heartbeatsAnswered == heartbeatsSent;
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
