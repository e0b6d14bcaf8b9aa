// The chat timeline: local echo, confirmation by the server's echo, failure and
// retry, remote lines, and the merge of the room's activity log.
#include "together/chattimeline.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// A chat line as the server echoes it, with a nickname and avatar unlike m_me's so a test can see
// that server fields replaced the local ones; the time is stored as a double because JSON numbers
// are doubles.
QJsonObject echo(const QString &userid, const QString &message, qint64 time = 1700000000)
{
    return { { "userid", userid },
             { "nickname", "Server Nick" },
             { "avatar_url", "https://a/s.jpg" },
             { "message", message },
             { "time", static_cast<double>(time) } };
}

// An activity-log entry for mergeRoomActions; it keeps the snake_case avatar_url key, which is
// still present after merging.
QJsonObject action(const QString &userid, const QString &message, qint64 time)
{
    return { { "msg_type", "action" }, { "userid", userid },
             { "nickname", "N" },      { "avatar_url", "https://a/n.jpg" },
             { "message", message },   { "time", static_cast<double>(time) } };
}

QVariantMap at(const ChatTimeline &timeline, int index)
{
    return timeline.messages().at(index).toMap();
}

} // namespace

class TestChatTimeline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void localEchoIsTrimmedAndSent();
    void echoConfirmsNewestMatchingLine();
    void echoOutsideWindowIsRemote();
    void remoteLineFromAnotherMember();
    void remoteLineTime_data();
    void remoteLineTime();
    void failureRetryAndLateEcho();
    void retryOfUnknownOrNotFailedIdDoesNothing();
    void idsContinueAfterClear();
    void activityMergeOrderAndDuplicates();
    void mergeCutsToTwoHundred();
    void chatActivityEntries();

private:
    std::unique_ptr<ChatTimeline> m_timeline;
    QStringList m_sent;
    const ChatTimeline::Author m_me { "1001", "Ann", "https://a/ann.jpg" };
};

void TestChatTimeline::init()
{
    m_sent.clear();
    // Runs before each test: a fresh timeline whose send callback records each text in m_sent, so
    // tests see exactly what would go to the server.
    m_timeline = std::make_unique<ChatTimeline>([this](const QString &text) { m_sent << text; });
}

void TestChatTimeline::localEchoIsTrimmedAndSent()
{
    QSignalSpy updated(m_timeline.get(), &ChatTimeline::messagesUpdated);
    m_timeline->sendChatMessage("   ", m_me);
    QCOMPARE(updated.size(), 0);
    QVERIFY(m_sent.isEmpty());

    m_timeline->sendChatMessage("  hi \n", m_me);
    QCOMPARE(m_sent, QStringList({ "hi" }));
    QCOMPARE(updated.size(), 1);
    const QVariantMap entry = at(*m_timeline, 0);
    QCOMPARE(entry.value("type"), "chat");
    QCOMPARE(entry.value("userid"), "1001");
    QCOMPARE(entry.value("nickname"), "Ann");
    QCOMPARE(entry.value("avatarUrl"), "https://a/ann.jpg");
    QCOMPARE(entry.value("message"), "hi");
    QCOMPARE(entry.value("_local"), true);
    QCOMPARE(entry.value("status"), "sending");
    QCOMPARE(entry.value("_msgId"), 1); // the spaces-only line used no id
    // A local line is stamped with this machine's clock in seconds, checked here within five
    // seconds.
    QVERIFY(qAbs(entry.value("time").toLongLong() - QDateTime::currentSecsSinceEpoch()) < 5);
    QCOMPARE(m_timeline->pendingCount(), 1);
}

void TestChatTimeline::echoConfirmsNewestMatchingLine()
{
    m_timeline->sendChatMessage("same", m_me);
    m_timeline->sendChatMessage("same", m_me);
    QSignalSpy confirmed(m_timeline.get(), &ChatTimeline::messageConfirmed);
    QSignalSpy updated(m_timeline.get(), &ChatTimeline::messagesUpdated);
    QSignalSpy received(m_timeline.get(), &ChatTimeline::chatMessageReceived);

    // Two pending "same" lines have ids 1 and 2; the echo confirms the newest, id 2, and only
    // messageConfirmed fires, with no messagesUpdated.
    m_timeline->handleChatMessage(echo("1001", "same", 1700000123));
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.at(0).at(0).toInt(), 2);
    QCOMPARE(updated.size(), 0);
    const QVariantMap second = at(*m_timeline, 1);
    QCOMPARE(second.value("status"), "sent");
    QCOMPARE(second.value("_local"), false);
    QCOMPARE(second.value("nickname"), "Server Nick");
    QCOMPARE(second.value("avatarUrl"), "https://a/s.jpg");
    QCOMPARE(second.value("time").toLongLong(), 1700000123);
    QCOMPARE(received.at(0),
             QVariantList({ "1001", "Server Nick", "https://a/s.jpg", "same", 1700000123LL }));

    // The second echo confirms id 1 and changes the line in place, so the list stays at two
    // entries.
    m_timeline->handleChatMessage(echo("1001", "same"));
    QCOMPARE(confirmed.at(1).at(0).toInt(), 1);
    QCOMPARE(m_timeline->messages().size(), 2);
    QCOMPARE(m_timeline->pendingCount(), 0);
    // Both confirmed: a third echo is another line.
    m_timeline->handleChatMessage(echo("1001", "same"));
    QCOMPARE(m_timeline->messages().size(), 3);
}

void TestChatTimeline::echoOutsideWindowIsRemote()
{
    m_timeline->sendChatMessage("early", m_me);
    for (int i = 0; i < 5; ++i)
        m_timeline->handleChatMessage(echo("2", QStringLiteral("other %1").arg(i)));
    QSignalSpy confirmed(m_timeline.get(), &ChatTimeline::messageConfirmed);
    // The pending line is five lines back, beyond the matching window, so the echo is appended as
    // a remote line: 1 + 5 + 1 = 7 entries, with the first still sending.
    m_timeline->handleChatMessage(echo("1001", "early"));
    QCOMPARE(confirmed.size(), 0);
    QCOMPARE(m_timeline->messages().size(), 7);
    QCOMPARE(at(*m_timeline, 0).value("status"), "sending");
    QVERIFY(!at(*m_timeline, 6).contains("_msgId"));
}

void TestChatTimeline::remoteLineFromAnotherMember()
{
    QSignalSpy confirmed(m_timeline.get(), &ChatTimeline::messageConfirmed);
    QSignalSpy updated(m_timeline.get(), &ChatTimeline::messagesUpdated);
    QSignalSpy received(m_timeline.get(), &ChatTimeline::chatMessageReceived);
    m_timeline->handleChatMessage(echo("2", "hello", 1700000001));
    QCOMPARE(confirmed.size(), 0);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(received.size(), 1);
    const QVariantMap entry = at(*m_timeline, 0);
    // A remote line carries no _local, status or _msgId; QVariantMap lists its keys in sorted
    // order.
    QCOMPARE(entry.keys(),
             QStringList({ "avatarUrl", "message", "nickname", "time", "type", "userid" }));
    QCOMPARE(entry.value("time").toLongLong(), 1700000001);
}

void TestChatTimeline::remoteLineTime_data()
{
    QTest::addColumn<QJsonValue>("time");
    QTest::addColumn<qlonglong>("kept");

    // A fractional time is truncated (1700000001.75 keeps 1700000001), while a non-number or a
    // value outside the qint64 range becomes 0.
    QTest::addRow("seconds") << QJsonValue(1700000001.0) << 1700000001LL;
    QTest::addRow("fraction") << QJsonValue(1700000001.75) << 1700000001LL;
    QTest::addRow("not a number") << QJsonValue("soon") << 0LL;
    QTest::addRow("beyond 64 bits") << QJsonValue(1.765e78) << 0LL;
    QTest::addRow("below 64 bits") << QJsonValue(-1e19) << 0LL;
}

void TestChatTimeline::remoteLineTime()
{
    QFETCH(QJsonValue, time);
    QFETCH(qlonglong, kept);

    QJsonObject line = echo("2", "hello");
    line.insert("time", time);
    QSignalSpy received(m_timeline.get(), &ChatTimeline::chatMessageReceived);
    m_timeline->handleChatMessage(line);
    QCOMPARE(at(*m_timeline, 0).value("time").toLongLong(), kept);
    // The fifth signal argument is the time, and it matches the stored value.
    QCOMPARE(received.at(0).at(4).toLongLong(), kept);
}

void TestChatTimeline::failureRetryAndLateEcho()
{
    m_timeline->sendChatMessage("lost", m_me);
    QSignalSpy updated(m_timeline.get(), &ChatTimeline::messagesUpdated);
    // With no echo, the line turns failed after sendTimeoutMs; the extra second is margin. Failing
    // emits one update and removes the line from pending.
    QTRY_COMPARE_WITH_TIMEOUT(at(*m_timeline, 0).value("status").toString(), QString("failed"),
                              ChatTimeline::sendTimeoutMs + 1000);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_timeline->pendingCount(), 0);

    const qlonglong time = at(*m_timeline, 0).value("time").toLongLong();
    // A retry sends the same text again through the callback and keeps the line's id and original
    // time, putting it back to sending and pending.
    m_timeline->retryMessage(1);
    QCOMPARE(m_sent, QStringList({ "lost", "lost" }));
    QCOMPARE(at(*m_timeline, 0).value("status"), "sending");
    QCOMPARE(at(*m_timeline, 0).value("_msgId"), 1);
    QCOMPARE(at(*m_timeline, 0).value("time").toLongLong(), time);
    QCOMPARE(m_timeline->pendingCount(), 1);

    // Failed again, then a late echo still confirms it.
    QTRY_COMPARE_WITH_TIMEOUT(at(*m_timeline, 0).value("status").toString(), QString("failed"),
                              ChatTimeline::sendTimeoutMs + 1000);
    QSignalSpy confirmed(m_timeline.get(), &ChatTimeline::messageConfirmed);
    // A failed line can still be matched, so a late echo confirms it.
    m_timeline->handleChatMessage(echo("1001", "lost"));
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(at(*m_timeline, 0).value("status"), "sent");
}

void TestChatTimeline::retryOfUnknownOrNotFailedIdDoesNothing()
{
    m_timeline->sendChatMessage("x", m_me);
    QSignalSpy updated(m_timeline.get(), &ChatTimeline::messagesUpdated);
    // Only failed lines are retried; id 1 is still sending and id 99 does not exist.
    m_timeline->retryMessage(1); // still sending
    m_timeline->retryMessage(99);
    QCOMPARE(updated.size(), 0);
    QCOMPARE(m_sent.size(), 1);
    // A timer firing after its line is gone finds nothing.
    m_timeline->clear();
    updated.clear();
    // This is what a stale timer would do; with the line gone, no update fires.
    m_timeline->markMessageFailed(1);
    QCOMPARE(updated.size(), 0);
    QCOMPARE(m_timeline->pendingCount(), 0);
}

void TestChatTimeline::idsContinueAfterClear()
{
    m_timeline->sendChatMessage("a", m_me);
    m_timeline->sendChatMessage("b", m_me);
    m_timeline->clear();
    // Ids keep counting after clear: a and b used 1 and 2, so c gets 3. Dropping the timers keeps
    // those of 1 and 2 from firing later.
    m_timeline->dropPendingTimers();
    m_timeline->sendChatMessage("c", m_me);
    QCOMPARE(at(*m_timeline, 0).value("_msgId"), 3);
}

void TestChatTimeline::activityMergeOrderAndDuplicates()
{
    const QJsonArray actions { action("1", "a", 100), action("2", "b", 101),
                               action("3", "c", 102) };
    QSignalSpy updated(m_timeline.get(), &ChatTimeline::messagesUpdated);
    // Entries are appended in reverse array order, so the newest action, c, ends up at index 0 and
    // a at index 2.
    m_timeline->mergeRoomActions(actions);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_timeline->messages().size(), 3);
    QCOMPARE(at(*m_timeline, 0).value("message"), "c");
    QCOMPARE(at(*m_timeline, 2).value("message"), "a");
    QCOMPARE(at(*m_timeline, 2).value("type"), "action");
    QCOMPARE(at(*m_timeline, 2).value("avatar_url"), "https://a/n.jpg");

    // Merging the same entries again adds nothing and emits no update, since each one equals an
    // entry already present.
    m_timeline->mergeRoomActions(actions);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_timeline->messages().size(), 3);

    // Numbers compare numerically; a missing key equals only a missing key.
    QJsonObject sameAsA = action("1", "a", 100);
    sameAsA["time"] = 100.0;
    QJsonObject noTime = action("1", "a", 0);
    noTime.remove("time");
    m_timeline->mergeRoomActions({ sameAsA, noTime, noTime, "not an object" });
    // sameAsA and the second noTime are duplicates; one noTime and the non-object are new, giving
    // 3 + 2 = 5.
    QCOMPARE(m_timeline->messages().size(), 5);
    QCOMPARE(at(*m_timeline, 3).value("type"), "action"); // the non-object, as an empty entry
    QVERIFY(!at(*m_timeline, 4).contains("time"));
}

void TestChatTimeline::mergeCutsToTwoHundred()
{
    for (int i = 0; i < 199; ++i)
        m_timeline->handleChatMessage(echo("2", QStringLiteral("line %1").arg(i)));
    QJsonArray fresh;
    for (int i = 0; i < 5; ++i)
        fresh.append(action("9", QStringLiteral("new %1").arg(i), 200 + i));
    // 199 lines + 5 actions = 204, so the four oldest lines are cut; the actions are appended
    // reversed, which leaves "new 0" last.
    m_timeline->mergeRoomActions(fresh);
    QCOMPARE(m_timeline->messages().size(), 200);
    QCOMPARE(at(*m_timeline, 0).value("message"), "line 4");
    QCOMPARE(at(*m_timeline, 199).value("message"), "new 0");
    // Chat lines alone let the list grow past 200 until the next merge.
    m_timeline->handleChatMessage(echo("2", "more"));
    QCOMPARE(m_timeline->messages().size(), 201);
}

void TestChatTimeline::chatActivityEntries()
{
    QJsonObject chat = action("2", "from history", 50);
    chat["msg_type"] = "chat";
    // A history entry typed "chat" becomes a chat entry with avatarUrl renamed, status "sent", and
    // the time kept as given.
    m_timeline->mergeRoomActions({ chat });
    const QVariantMap entry = at(*m_timeline, 0);
    QCOMPARE(entry.value("type"), "chat");
    QCOMPARE(entry.value("avatarUrl"), "https://a/n.jpg");
    QCOMPARE(entry.value("status"), "sent");
    QCOMPARE(entry.value("time").toDouble(), 50.0);
}

QTEST_MAIN(TestChatTimeline)
#include "tst_chattimeline.moc"
