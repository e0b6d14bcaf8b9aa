/*
 * Tests the SearchComplex search controller against a scripted HTTP server that answers the search
 * path with canned JSON. Each test queues replies, drives fetchComplexData and fetchMore, and
 * waits for loadFinished. It then checks items, total, page and hasMore, the order of the emitted
 * signals, the logged lines and the query of every request the server recorded. The server is set
 * up with useAsService once for the test case and reset before every test function, so queued
 * replies and recorded requests never carry over from one test to the next. A reply must be queued
 * before the request it answers goes out.
 */
#include "catalogue/searchcomplex.h"
#include "logcapture.h"
#include "scriptedhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The one path replies are queued on and requests are read back from; every search the controller
// makes is expected here.
const QString searchPath = QStringLiteral("/api/search");

// One raw search-result element whose name and hash carry the number, so tests can tell which
// songs landed in the list: song(3) has hash "HASH3". The duration is in seconds, 245 being 04:05.
QJsonObject song(int number)
{
    return QJsonObject {
        { QStringLiteral("songname"), QStringLiteral("歌%1").arg(number) },
        { QStringLiteral("singername"), QStringLiteral("歌手") },
        { QStringLiteral("duration"), 245 },
        { QStringLiteral("album_name"), QStringLiteral("专辑") },
        { QStringLiteral("hash"), QStringLiteral("HASH%1").arg(number) },
    };
}

// A search reply holding songs first .. first + count - 1.
ScriptedReply page(int total, int first, int count, int delayMs = 0)
{
    // Built in order, so page(45, 21, 20) holds HASH21 to HASH40.
    QJsonArray info;
    for (int i = 0; i < count; ++i)
        info.append(song(first + i));
    // The reported total is set apart from the song count, so a test can claim more or fewer songs
    // than the page holds, as totalBelowItemCountStopsPaging does with 5 against 20.
    const QJsonObject root { { QStringLiteral("errcode"), 0 },
                             { QStringLiteral("data"),
                               QJsonObject { { QStringLiteral("total"), total },
                                             { QStringLiteral("info"), info } } } };
    // A delay holds the reply back on the server, which lets a later request overtake an earlier
    // one.
    return ScriptedReply::json(QJsonDocument(root).toJson(QJsonDocument::Compact), 200, delayMs);
}

// Reads "songhash", the key the controller's item maps carry the raw "hash" under, as songMaps
// shows.
QStringList hashes(const SearchComplex &search)
{
    QStringList result;
    for (const QVariant &item : search.items())
        result << item.toMap().value(QStringLiteral("songhash")).toString();
    return result;
}

// Records the names of the controller's signals in emission order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(SearchComplex *search)
    {
        // Each call makes a separate slot that captures its own name, so one shared list records
        // which signal fired.
        const auto record = [this](const char *name) {
            return [this, name] { names << QString::fromLatin1(name); };
        };
        connect(search, &SearchComplex::complexsearchitemsChanged, this, record("items"));
        connect(search, &SearchComplex::totalChanged, this, record("total"));
        connect(search, &SearchComplex::pageChanged, this, record("page"));
        connect(search, &SearchComplex::hasMoreChanged, this, record("hasMore"));
        connect(search, &SearchComplex::isLoadingChanged, this, record("isLoading"));
        connect(search, &SearchComplex::loadFinished, this, record("loadFinished"));
    }
    // Tests clear this between phases to check only the signals of the next step.
    QStringList names;
};

} // namespace

class TestSearchComplex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server.useAsService(); }
    void init() { m_server.reset(); }
    void songMaps_data();
    void songMaps();
    void failedReplies_data();
    void failedReplies();
    void pagingUntilTheLastPage();
    void newKeywordResets();
    void fetchMoreIgnored();
    void keywordTravelsAsOneValue_data();
    void keywordTravelsAsOneValue();
    void emptyKeyword();
    void totalBelowItemCountStopsPaging();
    void failedNextPageKeepsList();
    void failedFirstPageLeavesListEmpty();
    void lateRepliesAreDropped_data();
    void lateRepliesAreDropped();
    void hugePage();

private:
    // Queues the reply first, because the request goes out as soon as the search starts. A timeout
    // in the wait fails the test but returns only from this helper.
    void searchAndWait(SearchComplex &search, const QString &keyword, const ScriptedReply &reply);

    ScriptedHttpServer m_server;
};

void TestSearchComplex::searchAndWait(SearchComplex &search, const QString &keyword,
                                      const ScriptedReply &reply)
{
    QSignalSpy finished(&search, &SearchComplex::loadFinished);
    m_server.queueReply(searchPath, reply);
    search.fetchComplexData(keyword);
    QVERIFY(finished.wait());
}

void TestSearchComplex::songMaps_data()
{
    // Each row is one raw element of the reply's info array and the map the controller should make
    // of it.
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QVariantMap>("expected");

    // The expected keys: "hash" comes back as "songhash", trans_param.union_cover as
    // "union_cover", and the duration as text.
    auto map = [](const QString &name, const QString &singer, const QString &duration,
                  const QString &album, const QString &hash, const QString &cover) {
        return QVariantMap {
            { QStringLiteral("songname"), name },     { QStringLiteral("singername"), singer },
            { QStringLiteral("duration"), duration }, { QStringLiteral("album_name"), album },
            { QStringLiteral("songhash"), hash },     { QStringLiteral("union_cover"), cover }
        };
    };
    // 245 seconds gives "04:05" (4 × 60 + 5). Each "{size}" in the cover is replaced by 300.
    QTest::addRow("complete") << QByteArray(
        R"({"songname":"晴天","singername":"周杰伦","duration":245,"album_name":"叶惠美",
            "hash":"ABC","trans_param":{"union_cover":"http://img/{size}/a_{size}.jpg"}})")
                              << map("晴天", "周杰伦", "04:05", "叶惠美", "ABC",
                                     "http://img/300/a_300.jpg");
    // 3725 seconds is 3600 + 120 + 5, shown as "1:02:05": past an hour the hours lead without
    // padding.
    QTest::addRow("over an hour") << QByteArray(R"({"duration":3725})")
                                  << map("", "", "1:02:05", "", "", "");
    QTest::addRow("everything missing") << QByteArray("{}") << map("", "", "00:00", "", "", "");
    // A field of the wrong JSON type counts as missing, so the string "245" gives no duration.
    QTest::addRow("wrong types") << QByteArray(
        R"({"songname":5,"singername":["x"],"duration":"245","album_name":null,
            "hash":{},"trans_param":"cover"})")
                                 << map("", "", "00:00", "", "", "");
    QTest::addRow("cover without placeholder, size is case-sensitive")
        << QByteArray(R"({"trans_param":{"union_cover":"http://img/{SIZE}.jpg"}})")
        << map("", "", "00:00", "", "", "http://img/{SIZE}.jpg");
    // An element that isn't an object still yields one item, with every field empty.
    QTest::addRow("element not an object") << QByteArray("17") << map("", "", "00:00", "", "", "");
}

void TestSearchComplex::songMaps()
{
    QFETCH(QByteArray, element);
    QFETCH(QVariantMap, expected);

    SearchComplex search;
    // The element is spliced into an info array whose total is 1.
    searchAndWait(
        search, QStringLiteral("x"),
        ScriptedReply::json(R"({"errcode":0,"data":{"total":1,"info":[)" + element + "]}}"));
    QCOMPARE(search.items().size(), 1);
    QCOMPARE(search.items().first().toMap(), expected);
}

void TestSearchComplex::failedReplies_data()
{
    // Each way the next page can fail, with the log line it must leave.
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("logLine");

    QTest::addRow("failure code") << ScriptedReply::json(R"({"errcode":1})")
                                  << QStringLiteral("errcode: 1");
    QTest::addRow("not JSON") << ScriptedReply::json("Bad Gateway")
                              << QStringLiteral("Failed to parse JSON");
    QTest::addRow("JSON array") << ScriptedReply::json("[]")
                                << QStringLiteral("Failed to parse JSON");
    QTest::addRow("HTTP error") << ScriptedReply::json("{}", 503)
                                << QStringLiteral("Network error:");
    // A status of 300 counts as a network error even though the body is a valid reply.
    QTest::addRow("HTTP 300") << ScriptedReply::json(R"({"errcode":0,"data":{"total":0}})", 300)
                              << QStringLiteral("Network error:");
    QTest::addRow("connection dropped")
        << ScriptedReply::drop() << QStringLiteral("Network error:");
}

void TestSearchComplex::failedReplies()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, logLine);

    SearchComplex search;
    // A first page of 20 out of 45 songs leaves a next page to fail on.
    searchAndWait(search, QStringLiteral("晴天"), page(45, 1, 20));
    QCOMPARE(search.items().size(), 20);

    LogCapture log;
    SignalLog signalLog(&search);
    QSignalSpy finished(&search, &SearchComplex::loadFinished);
    m_server.queueReply(searchPath, reply);
    // So the retry is dropped as well.
    if (reply.kind == ScriptedReply::Kind::Drop)
        m_server.queueReply(searchPath, reply); // the network layer retries once
    search.fetchMore();
    QVERIFY(finished.wait());

    // The failure shows only as loading on, page moved, loading off and loadFinished. No items,
    // total or hasMore signal fires, so the list from the first page stands.
    QCOMPARE(signalLog.names, QStringList({ "isLoading", "page", "isLoading", "loadFinished" }));
    // One log line, even when a dropped connection was tried twice.
    QCOMPARE(log.matching(logLine).size(), 1);
    QCOMPARE(search.isLoading(), false);
    QCOMPARE(search.items().size(), 20);
    QCOMPARE(search.total(), 45);
    // The page stays at 2 after the failure; failedNextPageKeepsList shows the next request then
    // asks for page 3.
    QCOMPARE(search.page(), 2);
    QCOMPARE(search.hasMore(), true);
}

void TestSearchComplex::pagingUntilTheLastPage()
{
    SearchComplex search;
    SignalLog signalLog(&search);
    QSignalSpy finished(&search, &SearchComplex::loadFinished);

    m_server.queueReply(searchPath, page(45, 1, 20));
    search.fetchComplexData(QStringLiteral("晴天"));
    // Loading starts at once, before any reply.
    QCOMPARE(search.isLoading(), true);
    // These three fire during fetchComplexData itself; "items" is the list being cleared for the
    // new search.
    QCOMPARE(signalLog.names, QStringList({ "isLoading", "page", "items" }));
    QVERIFY(finished.wait());
    // Once the reply arrives, loading ends and loadFinished fires before the new items, total and
    // hasMore are announced.
    QCOMPARE(signalLog.names,
             QStringList({ "isLoading", "page", "items", "isLoading", "loadFinished", "items",
                           "total", "hasMore" }));
    QCOMPARE(search.items().size(), 20);
    QCOMPARE(search.hasMore(), true);

    signalLog.names.clear();
    m_server.queueReply(searchPath, page(45, 21, 20));
    search.fetchMore();
    // fetchMore raises the page and starts loading at once; nothing else fires until the reply.
    QCOMPARE(signalLog.names, QStringList({ "isLoading", "page" }));
    QCOMPARE(search.page(), 2);
    QVERIFY(finished.wait());
    QCOMPARE(search.items().size(), 40);
    QCOMPARE(search.hasMore(), true);

    // 20 + 20 + 5 songs reach the total of 45, so hasMore turns false.
    m_server.queueReply(searchPath, page(45, 41, 5));
    search.fetchMore();
    QVERIFY(finished.wait());
    QCOMPARE(search.items().size(), 45);
    QCOMPARE(search.hasMore(), false);
    QCOMPARE(search.total(), 45);
    QCOMPARE(hashes(search).first(), QStringLiteral("HASH1"));
    QCOMPARE(hashes(search).last(), QStringLiteral("HASH45"));

    // The last page stops the paging.
    search.fetchMore();
    // No request goes out and the page stays at 3, as the count of three requests below shows.
    QCOMPARE(search.isLoading(), false);
    QCOMPARE(search.page(), 3);

    const auto sent = m_server.requests(searchPath);
    QCOMPARE(sent.size(), 3);
    for (int i = 0; i < sent.size(); ++i) {
        // Exactly these three keys, in this order, on every request; the pages count 1, 2, 3 and
        // the page size is always 20.
        QCOMPARE(sent.at(i).queryKeys(), QStringList({ "keywords", "page", "pagesize" }));
        QCOMPARE(sent.at(i).queryValue(QStringLiteral("keywords")), QStringLiteral("晴天"));
        QCOMPARE(sent.at(i).queryValue(QStringLiteral("page")), QString::number(i + 1));
        QCOMPARE(sent.at(i).queryValue(QStringLiteral("pagesize")), QStringLiteral("20"));
        QCOMPARE(sent.at(i).method, QByteArray("GET"));
        QVERIFY(!sent.at(i).headers.contains("user-agent")
                || !sent.at(i).headers.value("user-agent").startsWith("MyApp"));
    }
}

void TestSearchComplex::newKeywordResets()
{
    SearchComplex search;
    searchAndWait(search, QStringLiteral("first"), page(45, 1, 20));
    QSignalSpy finished(&search, &SearchComplex::loadFinished);
    m_server.queueReply(searchPath, page(45, 21, 20));
    search.fetchMore();
    QVERIFY(finished.wait());
    QCOMPARE(search.page(), 2);

    m_server.queueReply(searchPath, page(3, 100, 3));
    // A new keyword starts again from page 1 and empties the list before its reply arrives.
    search.fetchComplexData(QStringLiteral("second"));
    QCOMPARE(search.page(), 1);
    QVERIFY(search.items().isEmpty());
    QCOMPARE(search.total(), 45); // kept until the reply arrives
    QVERIFY(finished.wait());
    // The new songs replace the old list rather than follow it.
    QCOMPARE(hashes(search), QStringList({ "HASH100", "HASH101", "HASH102" }));
    QCOMPARE(search.total(), 3);
    QCOMPARE(search.hasMore(), false);
    QCOMPARE(m_server.requests(searchPath).last().queryValue(QStringLiteral("page")),
             QStringLiteral("1"));
}

void TestSearchComplex::fetchMoreIgnored()
{
    // fetchMore is checked in three cases where it must do nothing: before any search, while a
    // search is loading, and once hasMore is false.
    SearchComplex search;
    QSignalSpy pageSpy(&search, &SearchComplex::pageChanged);
    search.fetchMore(); // before any search
    QCOMPARE(pageSpy.count(), 0);

    // The 200 ms delay keeps the first search loading while fetchMore is called.
    m_server.queueReply(searchPath, page(45, 1, 20, 200));
    search.fetchComplexData(QStringLiteral("k"));
    search.fetchMore(); // while loading
    QCOMPARE(search.page(), 1);
    QSignalSpy finished(&search, &SearchComplex::loadFinished);
    QVERIFY(finished.wait());

    // A total of 20 with 20 songs leaves nothing more to fetch.
    searchAndWait(search, QStringLiteral("k"), page(20, 1, 20));
    QCOMPARE(search.hasMore(), false);
    pageSpy.clear();
    search.fetchMore(); // nothing more
    QCOMPARE(pageSpy.count(), 0);
    // A request sent before an answered search would have arrived first.
    searchAndWait(search, QStringLiteral("next"), page(0, 1, 0));
    const auto sent = m_server.requests(searchPath);
    // Three requests: the delayed "k", the second "k" and "next". None of the ignored fetchMore
    // calls sent one.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.last().queryValue(QStringLiteral("keywords")), QStringLiteral("next"));
}

void TestSearchComplex::keywordTravelsAsOneValue_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addRow("ampersand") << QStringLiteral("rock&roll&page=9");
    QTest::addRow("hash") << QStringLiteral("C# 入门");
    QTest::addRow("plus") << QStringLiteral("a+b");
    QTest::addRow("percent") << QStringLiteral("100%25 love%");
    QTest::addRow("chinese") << QStringLiteral("周杰伦 晴天");
    QTest::addRow("blanks only") << QStringLiteral("   ");
    QTest::addRow("everything") << QStringLiteral("a&b#c+d%e=f?g/h 中");
    QTest::addRow("percent escapes") << QStringLiteral("%41%E4%B8%AD");
    QTest::addRow("escapes among text") << QStringLiteral("pw%41x%2B");
}

void TestSearchComplex::keywordTravelsAsOneValue()
{
    QFETCH(QString, keyword);
    SearchComplex search;
    searchAndWait(search, keyword, page(0, 1, 0));
    const auto sent = m_server.requests(searchPath);
    QCOMPARE(sent.size(), 1);
    // Only the three keys arrive, so "&page=9" inside a keyword added no parameter of its own.
    QCOMPARE(sent.first().queryKeys(), QStringList({ "keywords", "page", "pagesize" }));
    QCOMPARE(sent.first().queryValue(QStringLiteral("keywords")), keyword);
    QCOMPARE(sent.first().queryValue(QStringLiteral("page")), QStringLiteral("1"));
}

void TestSearchComplex::emptyKeyword()
{
    SearchComplex search;
    searchAndWait(search, QStringLiteral("k"), page(45, 1, 20));
    LogCapture log;
    SignalLog signalLog(&search);
    // An empty keyword is logged and refused: no signal fires and the 20 songs stay.
    search.fetchComplexData(QString());
    QCOMPARE(log.matching(QStringLiteral("Empty keyword provided")).size(), 1);
    QVERIFY(signalLog.names.isEmpty());
    QCOMPARE(search.items().size(), 20);
    // A request sent before an answered search would have arrived first.
    searchAndWait(search, QStringLiteral("next"), page(0, 1, 0));
    const auto sent = m_server.requests(searchPath);
    // Two requests, "k" and "next": the empty keyword sent none.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().queryValue(QStringLiteral("keywords")), QStringLiteral("next"));
}

void TestSearchComplex::totalBelowItemCountStopsPaging()
{
    SearchComplex search;
    // The page holds 20 songs but claims a total of 5. All 20 are kept, and since that count
    // reaches the total there is nothing more.
    searchAndWait(search, QStringLiteral("k"), page(5, 1, 20));
    QCOMPARE(search.items().size(), 20);
    QCOMPARE(search.total(), 5);
    QCOMPARE(search.hasMore(), false);
}

void TestSearchComplex::failedNextPageKeepsList()
{
    SearchComplex search;
    searchAndWait(search, QStringLiteral("k"), page(60, 1, 20));
    QSignalSpy finished(&search, &SearchComplex::loadFinished);
    // Page 2 fails with a nonzero errcode.
    m_server.queueReply(searchPath, ScriptedReply::json(R"({"errcode":1})"));
    search.fetchMore();
    QVERIFY(finished.wait());
    QCOMPARE(search.items().size(), 20);
    QCOMPARE(search.isLoading(), false);

    // The failed page is skipped: the next request asks for the page after it.
    m_server.queueReply(searchPath, page(60, 41, 20));
    search.fetchMore();
    QVERIFY(finished.wait());
    QCOMPARE(m_server.requests(searchPath).last().queryValue(QStringLiteral("page")),
             QStringLiteral("3"));
    // The songs of page 3 (41 to 60) follow the first 20 directly, so the list holds 40.
    QCOMPARE(search.items().size(), 40);
}

void TestSearchComplex::failedFirstPageLeavesListEmpty()
{
    SearchComplex search;
    searchAndWait(search, QStringLiteral("k"), page(45, 1, 20));
    // The list was emptied when "other" started, and the failed reply puts nothing back.
    searchAndWait(search, QStringLiteral("other"), ScriptedReply::json(R"({"errcode":1})"));
    QVERIFY(search.items().isEmpty());
    QCOMPARE(search.isLoading(), false);
}

void TestSearchComplex::lateRepliesAreDropped_data()
{
    // Whether the earlier request is a fetchMore or a first search, and how long each reply waits
    // on the server.
    QTest::addColumn<bool>("olderIsNextPage");
    QTest::addColumn<int>("olderDelayMs");
    QTest::addColumn<int>("newerDelayMs");

    // The earlier reply waits long enough for the newer request to go out.
    QTest::addRow("earlier search answers last") << false << 1500 << 0;
    // The earlier reply arrives 1000 ms after its request, while the newer one still has 2500 ms
    // to go, so it comes first and must still be dropped.
    QTest::addRow("earlier search answers first") << false << 1000 << 2500;
    // An outstanding next page of the old search, overtaken by a new keyword.
    QTest::addRow("next page answers after a new search") << true << 1500 << 0;
}

void TestSearchComplex::lateRepliesAreDropped()
{
    QFETCH(bool, olderIsNextPage);
    QFETCH(int, olderDelayMs);
    QFETCH(int, newerDelayMs);

    SearchComplex search;
    if (olderIsNextPage) {
        searchAndWait(search, QStringLiteral("old"), page(45, 1, 20));
        m_server.queueReply(searchPath, page(45, 21, 20, olderDelayMs));
        search.fetchMore();
    } else {
        m_server.queueReply(searchPath, page(45, 1, 20, olderDelayMs));
        search.fetchComplexData(QStringLiteral("old"));
    }
    // Replies are handed out in the order the requests arrive.
    QTRY_COMPARE(m_server.requests(searchPath).size(), olderIsNextPage ? 2 : 1);

    LogCapture log;
    SignalLog signalLog(&search);
    // Three songs, 100 to 102, with a total of 3, so the newer search leaves hasMore false.
    m_server.queueReply(searchPath, page(3, 100, 3, newerDelayMs));
    search.fetchComplexData(QStringLiteral("new"));
    // Exactly one reply is dropped, whichever of the two arrives first.
    QTRY_COMPARE(log.matching(QStringLiteral("Dropping the reply of an earlier search")).size(), 1);
    QTRY_VERIFY(!search.isLoading());

    // One search, one end of loading: the earlier reply changed nothing.
    QCOMPARE(signalLog.names,
             QStringList({ "isLoading", "page", "items", "isLoading", "loadFinished", "items",
                           "total", "hasMore" }));
    QCOMPARE(hashes(search), QStringList({ "HASH100", "HASH101", "HASH102" }));
    QCOMPARE(search.total(), 3);
    QCOMPARE(search.hasMore(), false);
    // A dropped next-page reply would have left page 2 or appended songs; only page 1 of the new
    // search shows.
    QCOMPARE(search.page(), 1);
}

void TestSearchComplex::hugePage()
{
    SearchComplex search;
    // 5000 songs in one reply, equal to the total, so there is no next page.
    searchAndWait(search, QStringLiteral("k"), page(5000, 1, 5000));
    QCOMPARE(search.items().size(), 5000);
    QCOMPARE(search.hasMore(), false);
    QCOMPARE(hashes(search).last(), QStringLiteral("HASH5000"));
}

QTEST_GUILESS_MAIN(TestSearchComplex)
#include "tst_searchcomplex.moc"
