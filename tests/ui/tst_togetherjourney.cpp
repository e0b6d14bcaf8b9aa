// Two program instances listen together: each runs in its own process with
// its own cache folder, settings, secret store (a private keyring) and temp
// folder, against the local music service and the room server. The test
// process drives both through their windows: it sends each instance one
// command per line and reads one answer per line.
#include "roomtestsupport.h"
#include "serviceprocess.h"
#include "testsupport.h"
#include "uiharness.h"
#include "visualtree.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// If this variable is set, main runs the member driver instead of the test; its value is the
// member's name.
const char *memberVariable = "MIRELO_JOURNEY_MEMBER";
// Marks answer lines on stdout so that Member::answer can skip any other output the program prints
// there.
const char *answerMark = "@@";

// The instance side: runs the program and answers commands from stdin.
class MemberDriver : public QObject
{
public:
    // Prepares the harness with the service address from the environment and starts the program;
    // exit code 2 means the window never came up. Commands then arrive through the stdin notifier.
    // The notifier is a local, but it lasts for the whole event loop because exec only returns
    // when the loop exits.
    int exec()
    {
        m_ui.prepare(qEnvironmentVariable("MIRELO_JOURNEY_SERVICE"));
        if (!m_ui.start())
            return 2;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        connect(&input, &QSocketNotifier::activated, this, &MemberDriver::readCommand);
        return QCoreApplication::exec();
    }

private:
    // Reads one byte at a time and keeps a partial line in m_line across notifications. Each
    // complete line is run as one command and answered before returning. A read that gives no byte
    // (end of input or error) stops the event loop with code 0.
    void readCommand()
    {
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) == 1) {
            if (c != '\n') {
                m_line.append(c);
                continue;
            }
            const QJsonObject command = QJsonDocument::fromJson(m_line).object();
            m_line.clear();
            answer(run(command));
            return;
        }
        QCoreApplication::exit(0); // the test process went away
    }

    // Writes one compact JSON line, prefixed with the answer mark, straight to the stdout
    // descriptor, with no buffered stream in between.
    void answer(const QJsonObject &reply)
    {
        const QByteArray line
            = answerMark + QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
        ::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size()));
    }

    // Quit and eval need no item. Any other command names an item, which is searched for below the
    // window's content item and then either gets one property set (set and value) or is clicked.
    // Quit is deferred with a zero timer so that its reply is written before the loop stops.
    QJsonObject run(const QJsonObject &command)
    {
        if (command.contains(QLatin1String("quit"))) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return { { "ok", true } };
        }
        if (command.contains(QLatin1String("eval"))) {
            QString error;
            const QVariant value = m_ui.eval(command.value("eval").toString(), &error);
            // The value passes through QJsonValue::fromVariant, so only results that JSON can
            // represent arrive intact; the error text from eval comes alongside it.
            return { { "value", QJsonValue::fromVariant(value) }, { "error", error } };
        }
        const QString name = command.value("item").toString();
        QQuickItem *target = itemBelow(m_ui.window()->contentItem(), name);
        if (!target)
            return { { "ok", false }, { "error", QString("no item " + name) } };
        if (command.contains(QLatin1String("set"))) {
            target->setProperty(qPrintable(command.value("set").toString()),
                                command.value("value").toVariant());
            return { { "ok", true } };
        }
        m_ui.click(target);
        return { { "ok", true } };
    }

    UiHarness m_ui;
    QByteArray m_line;
};

// The test side of one instance.
class Member
{
public:
    Member(const QString &name, const QString &mobile)
        : m_name(name)
        , m_mobile(mobile)
    {
    }

    // Isolates the instance: its name, the service and room server addresses, and private XDG
    // config, data and runtime folders inside its own temporary home. The program runs under the
    // keyring script with this test binary as its argument, so the child enters main in member
    // mode.
    bool start(const QString &serviceBase, const QString &roomServer)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(memberVariable), m_name);
        env.insert(QStringLiteral("MIRELO_JOURNEY_SERVICE"), serviceBase);
        env.insert(QStringLiteral("MIRELO_ROOM_SERVER"), roomServer);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        // Each keyring has its own runtime folder; sound still goes to the
        // test session's PulseAudio server.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Without this, audio would look in the private runtime folder. A PULSE_SERVER already set
        // is kept, and nothing is added when the session has no runtime folder.
        if (!runtime.isEmpty() && !env.contains(QStringLiteral("PULSE_SERVER")))
            env.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + runtime + QStringLiteral("/pulse/native"));
        const QString ownRuntime = m_home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(ownRuntime);
        // Owner-only (0700) permissions on the folder that becomes XDG_RUNTIME_DIR.
        QFile::setPermissions(ownRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ownRuntime);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // stderr goes to a file in the home folder so that log and fullLog can show it after a
        // failure; stdout stays piped for answers.
        m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("stderr.log")));
        m_process.start(TestSupport::sourceDir() + QStringLiteral("/scripts/with-keyring.sh"),
                        { QCoreApplication::applicationFilePath() });
        if (!m_process.waitForStarted(10000))
            return false;
        // The window is up once the first command is answered.
        return command({ { "eval", "root.visible" } }, 60000).value("value").toBool();
    }

    // Asks a running instance to quit and allows 10 s; after that the process is killed and given
    // 5 s more. m_home is declared before m_process, so the process object is destroyed before its
    // folder is removed.
    ~Member()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send({ { "quit", true } });
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString name() const { return m_name; }
    QString mobile() const { return m_mobile; }
    // The end of what the instance wrote to stderr (for failure messages).
    QString log() const { return fullLog().right(4000); }
    QString fullLog() const
    {
        QFile file(m_home.filePath(QStringLiteral("stderr.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void send(const QJsonObject &command)
    {
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        m_process.waitForBytesWritten(5000);
    }

    // Collects stdout into m_out in 20 ms waits and returns the next line that carries the answer
    // mark, parsed without its two characters; unmarked lines are dropped. On timeout, or if the
    // process has stopped, it returns an empty object, which callers read as false or null values.
    QJsonObject answer(int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const int end = m_out.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_out.left(end);
                m_out.remove(0, end + 1);
                if (line.startsWith(answerMark))
                    return QJsonDocument::fromJson(line.mid(2)).object();
                continue;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(20);
            m_out += m_process.readAllStandardOutput();
        }
    }

    // One request, one answer: answers carry no id and are matched by order, so commands must not
    // overlap.
    QJsonObject command(const QJsonObject &command, int timeoutMs = 10000)
    {
        send(command);
        return answer(timeoutMs);
    }

    QVariant eval(const QString &script)
    {
        return command({ { "eval", script } }).value("value").toVariant();
    }
    bool click(const QString &item) { return command({ { "item", item } }).value("ok").toBool(); }
    bool set(const QString &item, const QString &property, const QString &value)
    {
        return command({ { "item", item }, { "set", property }, { "value", value } })
            .value("ok")
            .toBool();
    }

    // Polls a script until it is true; the time it became true (ms since the epoch) or 0.
    qint64 waitUntil(const QString &script, int timeoutMs = 10000)
    {
        // Each poll is a full round trip to the instance; qWait keeps this process's event loop
        // running between polls.
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (eval(script).toBool())
                return QDateTime::currentMSecsSinceEpoch();
            QTest::qWait(10);
        }
        return 0;
    }

private:
    QString m_name;
    QString m_mobile;
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_out;
};

} // namespace

class TestTogetherJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoInstancesListenTogether();

private:
    void logIn(Member &member);
    void joinRoom(Member &member, const QString &room);

    std::unique_ptr<ServiceProcess> m_service;
    RoomServerProcess m_rooms;
};

// The music service and the room server are started once for the whole test; members get their
// addresses in start.
void TestTogetherJourney::initTestCase()
{
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    QVERIFY(m_rooms.start());
}

// Logs in through the app's own QML objects, using the SMS code the local service recorded for
// this number, then waits for the logged-in flag; the tail of the member's stderr is the failure
// message.
void TestTogetherJourney::logIn(Member &member)
{
    member.eval(QStringLiteral("userManager.sendCaptcha('%1')").arg(member.mobile()));
    const QString code = m_service->waitForSmsCode(member.mobile());
    QVERIFY(!code.isEmpty());
    member.eval(QStringLiteral("userManager.loginByPhone('%1', '%2')").arg(member.mobile(), code));
    QVERIFY2(member.waitUntil(QStringLiteral("userManager.isLoggedIn")), qPrintable(member.log()));
}

void TestTogetherJourney::joinRoom(Member &member, const QString &room)
{
    // Switches to the room page through BasicConfig, waits for the room list to exist and pauses
    // 400 ms before filling the room field. The notice raised while connecting is then closed so
    // that it does not cover later clicks.
    member.eval(QStringLiteral("BasicConfig.indexchange(1); "
                               "BasicConfig.pushPage('qrc:/Src/ComponentPage/musictogether.qml')"));
    QVERIFY(member.waitUntil(QStringLiteral("websocket.roomList !== undefined")));
    QTest::qWait(400);
    QVERIFY(member.set(QStringLiteral("roomIdField"), QStringLiteral("text"), room));
    QVERIFY(member.click(QStringLiteral("joinRoomButton")));
    QVERIFY2(member.waitUntil(QStringLiteral("websocket.connected")), qPrintable(member.log()));
    member.eval(QStringLiteral("loadingToast.close()"));
}

void TestTogetherJourney::twoInstancesListenTogether()
{
    Member ann(QStringLiteral("ann"), QStringLiteral("13900000001"));
    Member bob(QStringLiteral("bob"), QStringLiteral("13900000002"));
    QVERIFY2(ann.start(m_service->baseUrl(), m_rooms.address()), qPrintable(ann.log()));
    QVERIFY2(bob.start(m_service->baseUrl(), m_rooms.address()), qPrintable(bob.log()));
    logIn(ann);
    logIn(bob);
    // Both members join the same room; each player must then switch to playlist type 1.
    joinRoom(ann, QStringLiteral("8"));
    joinRoom(bob, QStringLiteral("8"));
    QVERIFY(ann.waitUntil(QStringLiteral("playlistmanager.type === 1")));
    QVERIFY(bob.waitUntil(QStringLiteral("playlistmanager.type === 1")));

    // Ann adds the first search result to the room.
    ann.eval(QStringLiteral("complexsearch.fetchComplexData('夏')"));
    QVERIFY(ann.waitUntil(QStringLiteral("complexsearch.items.length > 0")));
    // The first search result is added from inside the first instance, and its hash is returned in
    // the same eval so the test can recognise the song later.
    const QString hash
        = ann.eval(QStringLiteral("(function () { const s = complexsearch.items[0]; "
                                  "websocket.addSongToTogether(s.songname, s.songhash, "
                                  "s.singername, s.album_name, s.duration, s.union_cover); "
                                  "return s.songhash })()"))
              .toString();
    QVERIFY(!hash.isEmpty());

    // Both start it within a second of each other.
    const QString playing
        = QStringLiteral("playlistmanager.currentSonghash === '%1' && "
                         "!playlistmanager.isPaused && playlistmanager.percent > 0")
              .arg(hash);
    // Polls both instances every 5 ms for up to 20 s and stamps each one the first time it plays
    // that hash, unpaused and with progress above zero.
    qint64 annHeard = 0;
    qint64 bobHeard = 0;
    QDeadlineTimer deadline(20000);
    while ((annHeard == 0 || bobHeard == 0) && !deadline.hasExpired()) {
        if (annHeard == 0 && ann.eval(playing).toBool())
            annHeard = QDateTime::currentMSecsSinceEpoch();
        if (bobHeard == 0 && bob.eval(playing).toBool())
            bobHeard = QDateTime::currentMSecsSinceEpoch();
        QTest::qWait(5);
    }
    // Diagnostic state that is printed with the log tail when an instance never starts playing.
    const QString state = QStringLiteral(
        "JSON.stringify([playlistmanager.currentSonghash, playlistmanager.isPaused, "
        "playlistmanager.percent, playlistmanager.togetherplaylist.length])");
    QVERIFY2(annHeard > 0, qPrintable(ann.eval(state).toString() + '\n' + ann.log()));
    QVERIFY2(bobHeard > 0, qPrintable(bob.eval(state).toString() + '\n' + bob.log()));
    qInfo("playback started %lld ms apart", qAbs(annHeard - bobHeard));
    // The keyring warning anywhere in either member's full stderr means the private keyring did
    // not serve that instance.
    for (Member *member : { &ann, &bob })
        QVERIFY2(!member->fullLog().contains(QStringLiteral("系统密钥库不可用")),
                 "an instance found no keyring");
    // Order does not matter: stamps at t and t + 700 give a 700 ms gap and pass, while t + 1200
    // would fail.
    QVERIFY2(qAbs(annHeard - bobHeard) < 1000,
             qPrintable(QStringLiteral("%1 ms apart").arg(annHeard - bobHeard)));
    // The second member's room playlist must hold exactly the one song that was added.
    QCOMPARE(bob.eval(QStringLiteral("playlistmanager.togetherplaylist.length")).toInt(), 1);

    // Ann pauses from the room page; Bob's player pauses too and stays put.
    // (after the "added" notice, which is modal, has gone)
    QVERIFY(ann.waitUntil(QStringLiteral("!loadingToast.visible"), 5000));
    QVERIFY(ann.click(QStringLiteral("queuePlayPauseButton")));
    QVERIFY(ann.waitUntil(QStringLiteral("playlistmanager.isPaused")));
    QVERIFY(bob.waitUntil(QStringLiteral("playlistmanager.isPaused")));
    const double bobAt = bob.eval(QStringLiteral("playlistmanager.percent")).toDouble();
    // Paused, the position stands still: only time shows it.
    QTest::qWait(800);
    // Compared exactly, with no tolerance, so any advance at all during the wait fails.
    QCOMPARE(bob.eval(QStringLiteral("playlistmanager.percent")).toDouble(), bobAt);

    // They chat through the input bars.
    QVERIFY(ann.set(QStringLiteral("chatInputField"), QStringLiteral("text"),
                    QStringLiteral("Bob，这首怎么样？")));
    QVERIFY(ann.click(QStringLiteral("chatSendButton")));
    QVERIFY(bob.waitUntil(QStringLiteral(
        "websocket.messages.some(m => m.type === 'chat' && m.message === 'Bob，这首怎么样？')")));
    QVERIFY(bob.set(QStringLiteral("chatInputField"), QStringLiteral("text"),
                    QStringLiteral("很好听！")));
    QVERIFY(bob.click(QStringLiteral("chatSendButton")));
    QVERIFY(ann.waitUntil(QStringLiteral(
        "websocket.messages.some(m => m.type === 'chat' && m.message === '很好听！')")));
    // Ann's own line was confirmed by the room: no spinner is left on it.
    QVERIFY(ann.waitUntil(QStringLiteral(
        "websocket.messages.some(m => m.message === 'Bob，这首怎么样？' && m.status === 'sent')")));
}

// One binary plays both roles: a child started by Member::start finds the member variable set and
// runs MemberDriver, while the top-level run executes the test class.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(memberVariable)) {
        QApplication app(argc, argv);
        MemberDriver driver;
        return driver.exec();
    }
    QApplication app(argc, argv);
    TestTogetherJourney test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_togetherjourney.moc"
