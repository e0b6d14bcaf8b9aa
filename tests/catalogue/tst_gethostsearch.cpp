/*
 * Checks how GetHostSearch turns a hot-search reply into its items and when it emits
 * hostsearchitemsChanged. Each data row first loads a known list holding the keyword "previous".
 * It then queues the reply under test and checks four things: the signal count, the warning
 * logged, the requests sent and the resulting keywords. Because of the first load, failing rows
 * can show that the earlier list survives untouched.
 */
#include "catalogue/gethostsearch.h"
#include "logcapture.h"
#include "scriptedhttpserver.h"

#include <QSignalSpy>
#include <QtTest>

class TestGetHostSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server.useAsService(); }
    void replies_data();
    void replies();
    void emptyUrlSendsNothing();

private:
    QString hotUrl() const { return m_server.baseUrl() + QStringLiteral("/api/search/hot"); }

    ScriptedHttpServer m_server;
};

void TestGetHostSearch::replies_data()
{
    // The columns are the reply, the expected keywords in order, whether a second change signal
    // fires, and the log text expected when it does not (empty otherwise).
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("logLine");

    const QStringList previous { QStringLiteral("previous") };
    // Entries without a string keyword still become items, with empty keywords: four entries give
    // four items, the last two empty.
    QTest::addRow("success") << ScriptedReply::json(R"({"errcode":0,"data":{"list":[{"keywords":[
            {"keyword":"周杰伦"},{"keyword":"晴天"},{"other":1},{"keyword":42}]}]}})")
                             << QStringList { QStringLiteral("周杰伦"), QStringLiteral("晴天"),
                                              QString(), QString() }
                             << true << QString();
    // A reply without errcode is treated like errcode 0.
    QTest::addRow("errcode missing means success")
        << ScriptedReply::json(R"({"data":{"list":[{"keywords":[{"keyword":"a"}]}]}})")
        << QStringList { QStringLiteral("a") } << true << QString();
    QTest::addRow("only the first list element counts")
        << ScriptedReply::json(R"({"data":{"list":[{"keywords":[{"keyword":"first"}]},
            {"keywords":[{"keyword":"second"}]}]}})")
        << QStringList { QStringLiteral("first") } << true << QString();
    QTest::addRow("empty list") << ScriptedReply::json(R"({"errcode":0,"data":{"list":[]}})")
                                << QStringList() << true << QString();
    QTest::addRow("data missing") << ScriptedReply::json(R"({"errcode":0})") << QStringList()
                                  << true << QString();
    QTest::addRow("keywords of the wrong type")
        << ScriptedReply::json(R"({"data":{"list":[{"keywords":"x"}]}})") << QStringList() << true
        << QString();
    // From here on every row expects the earlier "previous" list to stay, with no second signal
    // and a logged line instead.
    QTest::addRow("failure code") << ScriptedReply::json(R"({"errcode":1,"data":{"list":[]}})")
                                  << previous << false << QStringLiteral("errorCode: 1");
    QTest::addRow("not JSON") << ScriptedReply::json("<html>busy</html>") << previous << false
                              << QStringLiteral("Failed to parse JSON");
    QTest::addRow("JSON array") << ScriptedReply::json("[]") << previous << false
                                << QStringLiteral("Failed to parse JSON");
    QTest::addRow("HTTP error") << ScriptedReply::json(R"({"errcode":0})", 500) << previous << false
                                << QStringLiteral("Network error:");
    // Qt reports no error for it: the body is no answer all the same.
    QTest::addRow("HTTP 300") << ScriptedReply::json(
        R"({"data":{"list":[{"keywords":[{"keyword":"a"}]}]}})", 300)
                              << previous << false << QStringLiteral("Network error:");
    QTest::addRow("connection dropped")
        << ScriptedReply::drop() << previous << false << QStringLiteral("Network error:");
}

void TestGetHostSearch::replies()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QStringList, keywords);
    QFETCH(bool, changed);
    QFETCH(QString, logLine);

    GetHostSearch hot;
    QSignalSpy spy(&hot, &GetHostSearch::hostsearchitemsChanged);
    // Loads a known list first, so that after this the spy count is 1 and a failing reply can be
    // seen to leave the list alone.
    m_server.queueReply(
        QStringLiteral("/api/search/hot"),
        ScriptedReply::json(R"({"data":{"list":[{"keywords":[{"keyword":"previous"}]}]}})"));
    hot.fetchhostserachData(hotUrl());
    QTRY_COMPARE(spy.count(), 1);

    // The capture starts after the first load, so only lines caused by the reply under test are
    // matched.
    LogCapture log;
    m_server.queueReply(QStringLiteral("/api/search/hot"), reply);
    const int before = m_server.requests().size();
    hot.fetchhostserachData(hotUrl());
    if (changed) {
        QTRY_COMPARE(spy.count(), 2);
    } else {
        // A failing reply emits nothing to wait on, so the test waits for its log line and then
        // confirms the count is still 1.
        QTRY_VERIFY(!log.matching(logLine).isEmpty());
        QCOMPARE(spy.count(), 1);
    }
    // The network layer retries once on a dropped connection.
    if (reply.kind != ScriptedReply::Kind::Drop)
        QCOMPARE(m_server.requests().size(), before + 1);
    QCOMPARE(m_server.requests().last().method, QByteArray("GET"));

    QStringList actual;
    for (const QVariant &item : hot.items()) {
        const QVariantMap map = item.toMap();
        // Each item must hold exactly one key, "keyword", so other fields of the reply entry are
        // not copied over.
        QCOMPARE(map.keys(), QStringList { QStringLiteral("keyword") });
        actual << map.value(QStringLiteral("keyword")).toString();
    }
    QCOMPARE(actual, keywords);
}

void TestGetHostSearch::emptyUrlSendsNothing()
{
    GetHostSearch hot;
    LogCapture log;
    m_server.clearRequests();
    // An empty URL is refused with exactly one log line and no request.
    hot.fetchhostserachData(QString());
    QCOMPARE(log.matching(QStringLiteral("Empty URL provided")).size(), 1);
    // An answered request after it: one sent before would have arrived first.
    QSignalSpy spy(&hot, &GetHostSearch::hostsearchitemsChanged);
    m_server.queueReply(
        QStringLiteral("/api/search/hot"),
        ScriptedReply::json(R"({"data":{"list":[{"keywords":[{"keyword":"k"}]}]}})"));
    hot.fetchhostserachData(hotUrl());
    QTRY_COMPARE(spy.count(), 1);
    // Only one request is recorded after clearRequests, so the empty-URL call sent none.
    QCOMPARE(m_server.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestGetHostSearch)
#include "tst_gethostsearch.moc"
