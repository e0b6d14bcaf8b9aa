/*
 * Runs two ProgramDrivers against one shared service and one room server, each set to use its own
 * keyring. Each logs in by calling $userManager directly with its own mobile number and the SMS
 * code read back from the service, then joins room 31 through the UI. The helpers return bools, so
 * a failing step ends the chain and JOURNEY_VERIFY reports it against that driver. The test then
 * checks that one added song plays in both within a second, that a pause from Ann reaches Bob, and
 * that chat lines cross both ways while Bob's paused position holds.
 */
#include "journeysupport.h"
#include "roomtestsupport.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QtTest>

using namespace Journey;

// Two copies of the program, each with its own folders and keyring, listen
// together in one room of the room server: both join, one adds a song from
// the search results, both play it, one pauses it for both, and they chat.
class TestRoomJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoProgramsInOneRoom();

private:
    bool logIn(ProgramDriver &d, const QString &mobile);
    bool joinRoom(ProgramDriver &d, const QString &room);

    ServiceProcess m_service { { QStringLiteral("--quiet") } };
    // Started next to the service in initTestCase; its address is handed to each driver before
    // start.
    RoomServerProcess m_rooms;
};

void TestRoomJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(m_rooms.start());
}

// loginByPhone is called even when no code arrived; the empty check in the return then fails at
// once, because && skips the isLoggedIn wait.
bool TestRoomJourney::logIn(ProgramDriver &d, const QString &mobile)
{
    d.call(QStringLiteral("$userManager"), QStringLiteral("sendCaptcha"), { mobile });
    const QString code = m_service.waitForSmsCode(mobile);
    d.call(QStringLiteral("$userManager"), QStringLiteral("loginByPhone"), { mobile, code });
    return !code.isEmpty()
        && d.waitFor(QStringLiteral("$userManager"), QStringLiteral("isLoggedIn"), true);
}

bool TestRoomJourney::joinRoom(ProgramDriver &d, const QString &room)
{
    // Short-circuit chain that stops at the first failing step. The join counts as done only once
    // the websocket is connected, the player's type reaches 1 and the loading toast has hidden.
    return d.click(QStringLiteral("navEntry1")) && d.waitShown(QStringLiteral("roomIdField"))
        && d.type(QStringLiteral("roomIdField"), room) && d.click(QStringLiteral("joinRoomButton"))
        && d.waitFor(QStringLiteral("$websocket"), QStringLiteral("connected"), true)
        && d.waitFor(player, QStringLiteral("type"), 1)
        && d.waitFor(QStringLiteral("loadingToast"), QStringLiteral("visible"), false);
}

void TestRoomJourney::twoProgramsInOneRoom()
{
    ProgramDriver ann;
    ProgramDriver bob;
    // Both drivers get the same service, room server and own-keyring setting before they start.
    for (ProgramDriver *d : { &ann, &bob }) {
        d->setServiceBase(m_service.baseUrl());
        d->setRoomServer(m_rooms.address());
        d->setOwnKeyring(true);
        JOURNEY_VERIFY(*d, d->start());
    }
    JOURNEY_VERIFY(ann, logIn(ann, QStringLiteral("13900000011")));
    JOURNEY_VERIFY(bob, logIn(bob, QStringLiteral("13900000012")));
    // Each keeps its login in its own keyring.
    for (ProgramDriver *d : { &ann, &bob })
        QVERIFY2(!d->log(-1).contains(QStringLiteral("系统密钥库不可用")), qPrintable(d->log()));
    JOURNEY_VERIFY(ann, joinRoom(ann, QStringLiteral("31")));
    JOURNEY_VERIFY(bob, joinRoom(bob, QStringLiteral("31")));
    JOURNEY_VERIFY(ann,
                   ann.waitFor(QStringLiteral("roomIdText"), QStringLiteral("text"),
                               [](const QJsonValue &v) { return v.toString().contains("31"); }));
    // Checked on Bob, who joined second, so his member count should include both.
    JOURNEY_VERIFY(bob,
                   bob.waitFor(QStringLiteral("memberCountText"), QStringLiteral("text"),
                               [](const QJsonValue &v) { return v.toString().contains('2'); }));

    // Ann adds a song from the search results; both programs play it.
    const Song song = songOfAtLeast(albumSongs(m_service.baseUrl()), 60);
    QVERIFY(!song.hash.isEmpty());
    JOURNEY_VERIFY(ann, ann.click(QStringLiteral("searchField")));
    JOURNEY_VERIFY(ann, ann.type(QStringLiteral("searchField"), song.title, true));
    JOURNEY_VERIFY(
        ann, ann.waitFor(QStringLiteral("resultKeyword"), QStringLiteral("text"), song.title));
    // A title search can list other songs, so the row is picked by matching songhash.
    const int row
        = ann.indexWhere(QStringLiteral("resultRow"), QStringLiteral("songhash"), song.hash);
    QVERIFY(row >= 0);
    // Hovering the row brings up its actions; inside a room the add-to-room button shows and
    // play-now must not.
    JOURNEY_VERIFY(ann, ann.hover(QStringLiteral("resultRow"), row));
    JOURNEY_VERIFY(ann, ann.waitShown(QStringLiteral("addToTogetherButton")));
    QVERIFY(!ann.shown(QStringLiteral("playNowButton")));
    JOURNEY_VERIFY(ann, ann.click(QStringLiteral("addToTogetherButton")));
    for (ProgramDriver *d : { &ann, &bob }) {
        // 15 s allows for the round trip through the room server to both programs.
        JOURNEY_VERIFY(*d, d->waitFor(player, QStringLiteral("currentSonghash"), song.hash, 15000));
        JOURNEY_VERIFY(*d, waitPlaying(*d));
        JOURNEY_VERIFY(*d,
                       d->waitFor(QStringLiteral("barTitle"), QStringLiteral("text"), song.title));
    }
    // Both at the same place of the song, within a second.
    const double gap = qAbs(ann.value(player, QStringLiteral("percent")).toDouble()
                            - bob.value(player, QStringLiteral("percent")).toDouble());
    // The percent gap times the song length gives seconds; a gap of 0.005 on a 120 s song is 0.6
    // s, which passes.
    QVERIFY2(gap * song.seconds < 1.0, qPrintable(QString::number(gap * song.seconds)));
    // Bob's shared queue holds exactly the one song Ann added.
    QCOMPARE(bob.value(player, QStringLiteral("togetherplaylist")).toArray().size(), 1);

    // Ann pauses from the room's queue; Bob's player pauses too.
    JOURNEY_VERIFY(ann,
                   ann.waitFor(QStringLiteral("loadingToast"), QStringLiteral("visible"), false));
    JOURNEY_VERIFY(ann, ann.click(QStringLiteral("navEntry1")));
    JOURNEY_VERIFY(ann, ann.waitShown(QStringLiteral("queuePlayPauseButton")));
    JOURNEY_VERIFY(ann, ann.click(QStringLiteral("queuePlayPauseButton")));
    JOURNEY_VERIFY(ann, ann.waitFor(player, QStringLiteral("isPaused"), true));
    JOURNEY_VERIFY(bob, bob.waitFor(player, QStringLiteral("isPaused"), true));
    // Bob's paused position, recorded so that later checks can show the chat did not move it.
    const double bobPausedAt = bob.value(player, QStringLiteral("percent")).toDouble();

    // A chat line typed by Ann shows up in Bob's room timeline, and Bob's answer in Ann's.
    JOURNEY_VERIFY(ann, ann.waitShown(QStringLiteral("chatInputField")));
    const QString line = QStringLiteral("Bob，这首怎么样？");
    JOURNEY_VERIFY(ann, ann.type(QStringLiteral("chatInputField"), line));
    JOURNEY_VERIFY(ann, ann.click(QStringLiteral("chatSendButton")));
    JOURNEY_VERIFY(bob, bob.click(QStringLiteral("navEntry1")));
    // indexWhere with a 10 s timeout waits for Bob's timeline to show the line; on failure Bob's
    // log is printed.
    QVERIFY2(bob.indexWhere(QStringLiteral("chatLineText"), QStringLiteral("text"), line, 10000)
                 >= 0,
             qPrintable(bob.log(3000)));
    const QString answer = QStringLiteral("很好听！");
    JOURNEY_VERIFY(bob, bob.waitShown(QStringLiteral("chatInputField")));
    JOURNEY_VERIFY(bob, bob.type(QStringLiteral("chatInputField"), answer));
    JOURNEY_VERIFY(bob, bob.click(QStringLiteral("chatSendButton")));
    QVERIFY2(ann.indexWhere(QStringLiteral("chatLineText"), QStringLiteral("text"), answer, 10000)
                 >= 0,
             qPrintable(ann.log(3000)));
    // All the while Bob's player stayed where it was paused.
    QCOMPARE(bob.value(player, QStringLiteral("isPaused")).toBool(), true);
    // Exact equality: a paused player must not have moved at all.
    QCOMPARE(bob.value(player, QStringLiteral("percent")).toDouble(), bobPausedAt);
    // Ann's own line is confirmed: no sending mark is left.
    JOURNEY_VERIFY(ann,
                   ann.waitFor(QStringLiteral("$websocket"), QStringLiteral("messages"),
                               [&line](const QJsonValue &v) {
                                   // Looks for Ann's line among the websocket messages and passes
                                   // only when its status is "sent". If the line is not there yet,
                                   // it returns false and waitFor keeps polling.
                                   for (const QJsonValue &m : v.toArray()) {
                                       if (m.toObject().value("message").toString() == line)
                                           return m.toObject().value("status").toString()
                                               == QLatin1String("sent");
                                   }
                                   return false;
                               }));
    JOURNEY_VERIFY(ann, ann.quitFromTray());
    JOURNEY_VERIFY(bob, bob.quitFromTray());
}

QTEST_GUILESS_MAIN(TestRoomJourney)
#include "tst_roomjourney.moc"
