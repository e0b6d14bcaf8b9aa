#include "journeysupport.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QtTest>

// Searching in the top bar: the hot list, live suggestions, the history, a
// keyword paged through to its end, then playing one result, adding one to
// the queue and one (from a playlist) as the next song.
class TestSearchJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void suggestionsHistoryPagingAndQueue();

private:
    ServiceProcess m_service { { QStringLiteral("--quiet") } };
};

namespace {

using namespace Journey;

QStringList queueTitles(ProgramDriver &d)
{
    QStringList titles;
    const QJsonArray queue = d.value(player, QStringLiteral("playlist")).toArray();
    for (const QJsonValue &song : queue)
        titles << song.toObject().value(QLatin1String("title")).toString();
    return titles;
}

// The shown row of the list whose rowIndex is n, hovered so that its actions show.
bool hoverRow(ProgramDriver &d, const QString &row, int n)
{
    const int index = d.indexWhere(row, QStringLiteral("rowIndex"), n);
    return index >= 0 && d.hover(row, index);
}

} // namespace

void TestSearchJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

void TestSearchJourney::suggestionsHistoryPagingAndQueue()
{
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());

    // Pressing the box opens the drop-down with the hot list.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("searchField")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("seachPop")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("hotKeyword"), 10000, 9));
    QVERIFY(!d.value(QStringLiteral("hotKeyword"), QStringLiteral("text")).toString().isEmpty());

    // Typing shows suggestions in place of the hot list; choosing one searches it.
    JOURNEY_VERIFY(d, d.type(QStringLiteral("searchField"), QStringLiteral("晚风")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("suggestionText")));
    QVERIFY(!d.shown(QStringLiteral("hotKeyword")));
    // The typed part is marked in the shown text.
    const QString suggestion
        = d.value(QStringLiteral("suggestionRow"), QStringLiteral("suggestion")).toString();
    QVERIFY2(suggestion.contains(QStringLiteral("晚风")), qPrintable(suggestion));
    QVERIFY(d.value(QStringLiteral("suggestionText"), QStringLiteral("text"))
                .toString()
                .contains(QStringLiteral(">晚风</font>")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("suggestionRow")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("SearchresultPage")));
    QCOMPARE(d.value(QStringLiteral("resultKeyword"), QStringLiteral("text")).toString(),
             suggestion);
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("resultRow")));

    // The drop-down now lists it in the history.
    JOURNEY_VERIFY(d, d.set(QStringLiteral("searchField"), QStringLiteral("text"), QString()));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("searchField")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("historyTagText")));
    QCOMPARE(d.value(QStringLiteral("historyTagText"), QStringLiteral("text")).toString(),
             suggestion);
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("hotKeyword")));

    // Enter searches the typed word: 45 songs in pages of 20, 20 and 5.
    JOURNEY_VERIFY(d, d.type(QStringLiteral("searchField"), QStringLiteral("集"), true));
    JOURNEY_VERIFY(
        d,
        d.waitFor(QStringLiteral("resultKeyword"), QStringLiteral("text"), QStringLiteral("集")));
    JOURNEY_VERIFY(
        d,
        d.waitFor(QStringLiteral("resultCount"), QStringLiteral("text"), QStringLiteral("45首")));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("resultList"), QStringLiteral("count"), 20));
    QVERIFY(!d.shown(QStringLiteral("seachPop")));
    // Scrolling to the end of the list loads the next page, twice.
    JOURNEY_VERIFY(d, loadMoreRows(d, QStringLiteral("resultList"), 20));
    JOURNEY_VERIFY(d, loadMoreRows(d, QStringLiteral("resultList"), 40));
    QCOMPARE(d.value(QStringLiteral("resultList"), QStringLiteral("count")).toInt(), 45);
    scrollToEnd(d, QStringLiteral("resultList"));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("noMoreResults")));
    QCOMPARE(d.value(QStringLiteral("$complexsearch"), QStringLiteral("hasMore")).toBool(), false);

    // Back at the top: play the first result, add the second to the queue.
    JOURNEY_VERIFY(d,
                   d.set(QStringLiteral("resultList"), QStringLiteral("contentY"),
                         d.value(QStringLiteral("resultList"), QStringLiteral("originY"))));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("resultList"), QStringLiteral("atYBeginning"), true));
    const int firstRow = d.indexWhere(QStringLiteral("resultRow"), QStringLiteral("rowIndex"), 0);
    const int secondRow = d.indexWhere(QStringLiteral("resultRow"), QStringLiteral("rowIndex"), 1);
    QVERIFY(firstRow >= 0 && secondRow >= 0);
    const QString firstTitle
        = d.value(QStringLiteral("resultRow"), QStringLiteral("songname"), firstRow).toString();
    const QString firstHash
        = d.value(QStringLiteral("resultRow"), QStringLiteral("songhash"), firstRow).toString();
    const QString secondTitle
        = d.value(QStringLiteral("resultRow"), QStringLiteral("songname"), secondRow).toString();

    JOURNEY_VERIFY(d, hoverRow(d, QStringLiteral("resultRow"), 0));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("playNowButton")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("playNowButton")));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("currentSonghash"), firstHash));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("barTitle"), QStringLiteral("text"), firstTitle));
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       player, QStringLiteral("percent"),
                       [](const QJsonValue &v) { return v.toDouble() > 0.0; }, 15000));
    QCOMPARE(queueTitles(d), QStringList { firstTitle });

    JOURNEY_VERIFY(d, hoverRow(d, QStringLiteral("resultRow"), 1));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("addToQueueButton")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("addToQueueButton")));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("playlistcount"), 2));
    QCOMPARE(queueTitles(d), (QStringList { firstTitle, secondTitle }));
    QCOMPARE(d.value(player, QStringLiteral("currentSonghash")).toString(), firstHash);

    // A featured playlist's third track as the next song: it goes right after the playing one.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry0")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("playlistCard")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("playlistCard"), 1));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("detailTrackRow"), 10000, 2));
    JOURNEY_VERIFY(d, hoverRow(d, QStringLiteral("detailTrackRow"), 2));
    const int third = d.indexWhere(QStringLiteral("detailTrackRow"), QStringLiteral("rowIndex"), 2);
    const QString nextTitle
        = d.value(QStringLiteral("detailTrackRow"), QStringLiteral("track"), third)
              .toObject()
              .value(QLatin1String("songname"))
              .toString();
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("trackPlayNextButton")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("trackPlayNextButton")));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("playlistcount"), 3));
    QCOMPARE(queueTitles(d), (QStringList { firstTitle, nextTitle, secondTitle }));

    // The queue page shows the same order; the next button goes to the added song.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry4")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("localMusicCount"), QStringLiteral("text"),
                             QStringLiteral("共3首")));
    QCOMPARE(d.value(QStringLiteral("localMusicRow1"), QStringLiteral("title")).toString(),
             nextTitle);
    // The bar's buttons show in place of the lyric line under the mouse.
    JOURNEY_VERIFY(d, d.hover(QStringLiteral("barCentre")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("barNext")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("barNext")));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("barTitle"), QStringLiteral("text"), nextTitle));
    JOURNEY_VERIFY(d, d.quitFromTray());
}

QTEST_GUILESS_MAIN(TestSearchJourney)
#include "tst_searchjourney.moc"
