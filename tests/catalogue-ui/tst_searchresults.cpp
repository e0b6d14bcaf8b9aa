/*
 * Tests the search result page inside a small QML host document. The document places a
 * SearchresultPage at a fixed size and exposes format(), which forwards to the Formats.js
 * functions so that data rows can check each text helper by name. Most tests start a search
 * through searchFor, which sets BasicConfig's keyword and calls its change function. They then
 * watch named items through the UiTestCase helper m_ui, the search controller's loading, page,
 * items and hasMore state, and the service's /search request count. Delays and failures injected
 * into the local service with setFaults keep loading states visible long enough to check, or make
 * requests fail.
 */
#include "catalogue/searchcomplex.h"
#include "player/playlistmanager.h"
#include "serviceprocess.h"
#include "uitestcase.h"

#include <QApplication>
#include <QQuickItem>
#include <QtTest>

// The search result page and its list with the real search controller
// against the local music service.
class TestSearchResults : public UiTestCase
{
    Q_OBJECT

public:
    TestSearchResults();

private slots:
    void countAndDurationTexts_data();
    void countAndDurationTexts();
    void headerShowsKeywordAndCount();
    void skeletonCoversTheFirstPageOnly();
    void pagingSendsOneRequestWhileLoading();
    void emptyStateAfterSearchWithoutResults();
    void rowActionsQueueAndNotify();
    void outsideTextIsShownAsTyped();
    void togetherModeAddsToTheRoom();

private:
    void searchFor(const QString &keyword);
    // Counts the /search requests the service has received. Tests compare it with a count taken
    // earlier, so only the difference matters.
    int searchRequests() const { return UiHarness::requestCount(QStringLiteral("/search")); }
    QQuickItem *list() const { return m_ui->findItem(QStringLiteral("resultList")); }
};

namespace {

// format(name, value) looks up Formats[name] and calls it, so a data row names the formatter as a
// string.
const QByteArray host
    = UiHarness::hostDocument(R"(
    function format(name, value) {
        return Formats[name](value)
    }
    SearchresultPage {
        x: 200
        y: 60
        width: 857
        height: 592
    }
)",
                              R"(import "qrc:/Src/ComponentPage/Formats.js" as Formats)");

} // namespace

TestSearchResults::TestSearchResults()
    : UiTestCase(host)
{
}

void TestSearchResults::searchFor(const QString &keyword)
{
    // Setting the keyword alone does not search; searchKeywordchange() starts it. The keyword is
    // placed inside single quotes in a JS snippet, so the keywords used here contain no single
    // quote.
    m_ui->eval(QStringLiteral("BasicConfig.searchKeyword = '%1'; BasicConfig.searchKeywordchange()")
                   .arg(keyword));
}

void TestSearchResults::countAndDurationTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // Counts above 10000 read in units of ten thousand with one decimal: 123456 becomes 12.3 of
    // them. Exactly 10000 stays plain. playCount uses the ten-thousand form even for a missing
    // value, which gives 0.0.
    QTest::addRow("count above 10000") << "songCount" << QVariant(123456) << "12.3万首";
    QTest::addRow("count of 10000") << "songCount" << QVariant(10000) << "10000首";
    QTest::addRow("small count") << "songCount" << QVariant(45) << "45首";
    QTest::addRow("play count") << "playCount" << QVariant(123456) << "12.3万播放";
    QTest::addRow("missing play count") << "playCount" << QVariant() << "0.0万播放";
    // Seconds become mm:ss, so 245 is 04:05. From an hour up they become h:mm:ss, so 6000 is
    // 1:40:00. Text already holding a colon or not numeric comes back unchanged, and empty text
    // gives --:--.
    QTest::addRow("seconds") << "resultDuration" << QVariant("245") << "04:05";
    QTest::addRow("long seconds") << "resultDuration" << QVariant("6000") << "1:40:00";
    QTest::addRow("already a time") << "resultDuration" << QVariant("3:07") << "3:07";
    QTest::addRow("empty") << "resultDuration" << QVariant("") << "--:--";
    QTest::addRow("not a number") << "resultDuration" << QVariant("live") << "live";
    // The index is zero-based and the text one-based with two digits: 0 becomes 01 and 9 becomes
    // 10.
    QTest::addRow("row 1") << "rowNumber" << QVariant(0) << "01";
    QTest::addRow("row 10") << "rowNumber" << QVariant(9) << "10";
}

void TestSearchResults::countAndDurationTexts()
{
    QFETCH(QString, function);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QVariant result;
    // Calls the host's QML function by name; the call fails if the function is not found or the
    // arguments do not match.
    QVERIFY(QMetaObject::invokeMethod(m_ui->root(), "format", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, function), Q_ARG(QVariant, value)));
    QCOMPARE(result.toString(), text);
}

void TestSearchResults::headerShowsKeywordAndCount()
{
    searchFor(QStringLiteral("集"));
    // QTRY because the reply arrives asynchronously. The same keyword yields 45 songs in the
    // paging test as 20, 20 and 5.
    QTRY_COMPARE(m_ui->text(QStringLiteral("resultCount")), QStringLiteral("45首"));
    QCOMPARE(m_ui->text(QStringLiteral("resultKeyword")), QStringLiteral("集"));
}

void TestSearchResults::skeletonCoversTheFirstPageOnly()
{
    // A 700 ms delay on search keeps the first load running long enough for the skeleton to be
    // seen.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("search=700") } }));
    QVERIFY(!m_ui->isShown(QStringLiteral("loadingSkeleton")));
    searchFor(QStringLiteral("集"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("loadingSkeleton")));
    QVERIFY(!m_ui->isShown(QStringLiteral("emptyState")));
    // The skeleton disappears once the first page has arrived, and rows take its place.
    QTRY_VERIFY(!m_ui->isShown(QStringLiteral("loadingSkeleton")));
    QTRY_VERIFY(m_ui->shown(QStringLiteral("resultRow")).size() > 5);

    // Loading the next page keeps the rows and shows the line at the bottom.
    m_ui->scrollToEnd(list());
    // Reaching the end of the list starts the next page, yet the skeleton must stay hidden because
    // it belongs only to the first page.
    QTRY_VERIFY(m_ui->search()->isLoading());
    QVERIFY(!m_ui->isShown(QStringLiteral("loadingSkeleton")));
    QVERIFY(m_ui->isShown(QStringLiteral("resultRow")));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("loadingMore")));
}

void TestSearchResults::pagingSendsOneRequestWhileLoading()
{
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("search=800") } }));
    searchFor(QStringLiteral("集"));
    // The first page holds 20 items.
    QTRY_COMPARE(m_ui->search()->items().size(), 20);
    // Snapshot taken after the first page, so the later checks count only paging requests.
    const int afterFirst = searchRequests();

    m_ui->scrollToEnd(list());
    QTRY_VERIFY(m_ui->search()->isLoading());
    // page() already reads 2 while the second request is still in flight.
    QCOMPARE(m_ui->search()->page(), 2);
    // Scrolling about at the end while the page loads asks for nothing more.
    list()->setProperty("contentY", 0);
    // Each return to the end during the 800 ms load would trigger paging again if the loading flag
    // did not block it.
    m_ui->scrollToEnd(list());
    list()->setProperty("contentY", list()->property("contentY").toReal() - 10);
    m_ui->scrollToEnd(list());
    QTRY_COMPARE(m_ui->search()->items().size(), 40);
    // The scrolling above produced exactly one extra request.
    QCOMPARE(searchRequests(), afterFirst + 1);
    QCOMPARE(m_ui->search()->page(), 2);
    QVERIFY(!m_ui->isShown(QStringLiteral("noMoreResults")));

    // The rows stay where they were: the list grew below them.
    QVERIFY(list()->property("contentY").toReal() > 0);
    // The third page brings the last 5 songs, 45 in all, after which hasMore is false.
    m_ui->scrollToEnd(list());
    QTRY_COMPARE(m_ui->search()->items().size(), 45);
    QCOMPARE(searchRequests(), afterFirst + 2);
    QVERIFY(!m_ui->search()->hasMore());
    // Only a scroll to the end after the last page reveals the noMoreResults footer.
    m_ui->scrollToEnd(list());
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("noMoreResults")));
    QCOMPARE(m_ui->text(QStringLiteral("noMoreResults")), QStringLiteral("— 没有更多了 —"));
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(300);
    // 300 ms gives any stray request time to reach the service before the count is checked again.
    QCOMPARE(searchRequests(), afterFirst + 2);
}

void TestSearchResults::emptyStateAfterSearchWithoutResults()
{
    searchFor(QStringLiteral("没有这首歌zzz"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("emptyState")));
    QVERIFY(!m_ui->isShown(QStringLiteral("resultRow")));
    QCOMPARE(m_ui->text(QStringLiteral("resultCount")), QStringLiteral("0首"));

    // A failed search ends in the empty state as well.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("fail"), QStringLiteral("search=http500@1") } }));
    // The injected HTTP 500 on search must end in the empty state, not leave the page loading.
    searchFor(QStringLiteral("晚风"));
    // Waits for loading to end first, so that the empty state is not checked while a request is
    // still running.
    QTRY_VERIFY(!m_ui->search()->isLoading());
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("emptyState")));

    // With no keyword there is nothing to be empty about.
    m_ui->eval(QStringLiteral("BasicConfig.searchKeyword = ''"));
    // Clearing the keyword without calling searchKeywordchange() already hides the empty state, so
    // it follows the keyword binding itself.
    QVERIFY(!m_ui->isShown(QStringLiteral("emptyState")));
}

void TestSearchResults::rowActionsQueueAndNotify()
{
    searchFor(QStringLiteral("星光码头"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("resultRow")));
    QQuickItem *row = m_ui->shown(QStringLiteral("resultRow")).at(0);
    // Waits until the row is fully opaque before it is hovered.
    QTRY_COMPARE(row->opacity(), 1.0);
    // Moves the pointer off the rows so that the buttons start hidden and are revealed only by the
    // hover below.
    m_ui->moveAway();
    QVERIFY(!m_ui->isShown(QStringLiteral("playNowButton")));

    m_ui->hover(row);
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("playNowButton")));
    QVERIFY(m_ui->isShown(QStringLiteral("addToQueueButton")));
    QVERIFY(m_ui->isShown(QStringLiteral("likeButton")));
    // The room button belongs only to together mode, which is off in this test.
    QVERIFY(!m_ui->isShown(QStringLiteral("addToTogetherButton")));

    m_ui->click(QStringLiteral("addToQueueButton"));
    // Each SongInfo field must match the search item, including the cover, which is taken from
    // union_cover.
    QTRY_COMPARE(m_ui->player()->playlistcount(), 1);
    const SongInfo queued = m_ui->player()->playlist().at(0);
    const QVariantMap song = m_ui->search()->items().at(0).toMap();
    QCOMPARE(queued.title, song.value("songname").toString());
    QCOMPARE(queued.songhash, song.value("songhash").toString());
    QCOMPARE(queued.singername, song.value("singername").toString());
    QCOMPARE(queued.union_cover, song.value("union_cover").toString());
    QCOMPARE(queued.album_name, song.value("album_name").toString());
    QCOMPARE(queued.duration, song.value("duration").toString());
    // The host's root.added holds the notice texts the page emitted; exactly one is expected.
    QCOMPARE(m_ui->eval(QStringLiteral("root.added")).toStringList(),
             QStringList { QStringLiteral("已添加至播放列表") });

    // Liking has nothing behind it.
    m_ui->click(QStringLiteral("likeButton"));
    // The like click leaves the queue at one song.
    QCOMPARE(m_ui->player()->playlistcount(), 1);
}

void TestSearchResults::outsideTextIsShownAsTyped()
{
    searchFor(QStringLiteral("<b>晚风</b>"));
    QTRY_VERIFY(!m_ui->search()->isLoading());
    QQuickItem *keyword = m_ui->findItem(QStringLiteral("resultKeyword"));
    QCOMPARE(keyword->property("text").toString(), QStringLiteral("<b>晚风</b>"));
    // 0 is Text.PlainText, so the markup in the keyword is shown literally instead of being
    // rendered.
    QCOMPARE(keyword->property("textFormat").toInt(), 0);
    searchFor(QStringLiteral("晚风"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("resultTitle")));
    // The same holds for each visible result title.
    for (QQuickItem *title : m_ui->shown(QStringLiteral("resultTitle")))
        QCOMPARE(title->property("textFormat").toInt(), 0);
}

void TestSearchResults::togetherModeAddsToTheRoom()
{
    QString error;
    // Joining a room puts the page into together mode; on failure the reason is shown through
    // QVERIFY2.
    QVERIFY2(m_ui->joinRoom(QStringLiteral("ui-results"), &error), qPrintable(error));
    searchFor(QStringLiteral("星光码头"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("resultRow")));
    m_ui->hover(m_ui->shown(QStringLiteral("resultRow")).at(0));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("addToTogetherButton")));
    // In a room, the local play and queue actions are hidden, but like stays.
    QVERIFY(!m_ui->isShown(QStringLiteral("playNowButton")));
    QVERIFY(!m_ui->isShown(QStringLiteral("addToQueueButton")));
    QVERIFY(m_ui->isShown(QStringLiteral("likeButton")));

    m_ui->click(QStringLiteral("addToTogetherButton"));
    // The room's queue holds the song with every field in its place.
    const QVariantMap song = m_ui->search()->items().at(0).toMap();
    // Waits until the room's queue holds the song with this hash. Its cover_url must equal the
    // search item's union_cover.
    const QJsonObject added = m_ui->waitForRoomSong(song.value("songhash").toString());
    QCOMPARE(added.value("songname").toString(), song.value("songname").toString());
    QCOMPARE(added.value("singername").toString(), song.value("singername").toString());
    QCOMPARE(added.value("album_name").toString(), song.value("album_name").toString());
    QCOMPARE(added.value("duration").toString(), song.value("duration").toString());
    QCOMPARE(added.value("cover_url").toString(), song.value("union_cover").toString());
    // Adding to the room leaves the local playlist empty.
    QCOMPARE(m_ui->player()->playlist().size(), 0);
}

MIRELO_UI_TEST_MAIN(TestSearchResults)

#include "tst_searchresults.moc"
