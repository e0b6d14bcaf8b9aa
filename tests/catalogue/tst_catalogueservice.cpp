/*
 * Runs the catalogue controllers against a started service process instead of a scripted server.
 * initTestCase starts the process and points ServiceSettings at it. The two tests then drive hot
 * search, paged search and the recommendation lists through the process's replies. Both tests rely
 * on initTestCase having run first, because every request URL is built from
 * ServiceSettings::serviceBase.
 */
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "core/servicesettings.h"
#include "serviceprocess.h"

#include <QSignalSpy>
#include <QtTest>

// The catalogue controllers against the project's own music service.
class TestCatalogueService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hotSearchThenPagedSearch();
    void recommendations();

private:
    ServiceProcess m_service;
};

void TestCatalogueService::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The variable is set before ServiceSettings::reload so that the reload sees the started
    // process's base URL; otherwise the tests would use the earlier base.
    qputenv("MIRELO_SERVICE_BASE", m_service.baseUrl().toUtf8());
    ServiceSettings::reload();
}

void TestCatalogueService::hotSearchThenPagedSearch()
{
    GetHostSearch hot;
    QSignalSpy hotChanged(&hot, &GetHostSearch::hostsearchitemsChanged);
    // The URL is built from the reloaded base, so this call works only after initTestCase.
    hot.fetchhostserachData(ServiceSettings::serviceBase() + QStringLiteral("/search/hot"));
    QVERIFY(hotChanged.wait());
    QVERIFY(!hot.items().isEmpty());

    // The demo catalogue holds 45 songs on albums named "…集": 20, 20 and 5.
    SearchComplex search;
    QSignalSpy finished(&search, &SearchComplex::loadFinished);
    search.fetchComplexData(QStringLiteral("集"));
    QVERIFY(finished.wait());
    // total counts every match (45), while items holds only the pages fetched so far, which is 20
    // after the first fetch.
    QCOMPARE(search.total(), 45);
    QCOMPARE(search.items().size(), 20);
    const QVariantMap first = search.items().first().toMap();
    QVERIFY(!first.value(QStringLiteral("songhash")).toString().isEmpty());
    QVERIFY(first.value(QStringLiteral("duration")).toString().contains(QLatin1Char(':')));
    // A cover that still contains "{size}" would mean the size template was passed through
    // unfilled.
    QVERIFY(
        !first.value(QStringLiteral("union_cover")).toString().contains(QLatin1String("{size}")));
    // Each fetchMore appends the next page: 20 + 20 gives 40, then 40 + 5 gives 45, after which
    // hasMore must be false.
    for (const int expected : { 40, 45 }) {
        QVERIFY(search.hasMore());
        search.fetchMore();
        QVERIFY(finished.wait());
        QCOMPARE(search.items().size(), expected);
    }
    QVERIFY(!search.hasMore());

    // A keyword made of reserved characters reaches the service whole.
    search.fetchComplexData(QStringLiteral("集&page=2#+%"));
    QVERIFY(finished.wait());
    QCOMPARE(search.total(), 0);
    QVERIFY(search.items().isEmpty());
}

void TestCatalogueService::recommendations()
{
    Recommendation recommendation;
    QSignalSpy songs(&recommendation, &Recommendation::topSongsChanged);
    QSignalSpy playlists(&recommendation, &Recommendation::topPlaylistsChanged);
    QSignalSpy tracks(&recommendation, &Recommendation::playlistTracksChanged);
    recommendation.fetchTopSongs();
    recommendation.fetchTopPlaylists();
    // The two fetches are in flight together and either may finish first, so the check polls until
    // both signals have arrived.
    QTRY_VERIFY(!songs.isEmpty() && !playlists.isEmpty());
    QVERIFY(!recommendation.topSongsQml().isEmpty());
    QCOMPARE(recommendation.topPlaylistsQml().size(), 6);

    const QVariantMap playlist = recommendation.topPlaylistsQml().first().toMap();
    recommendation.fetchPlaylistTracks(
        playlist.value(QStringLiteral("global_collection_id")).toString());
    QVERIFY(tracks.wait());
    QVERIFY(!recommendation.playlistTracksQml().isEmpty());
    const QVariantMap track = recommendation.playlistTracksQml().first().toMap();
    QVERIFY(!track.value(QStringLiteral("songname")).toString().isEmpty());
    QVERIFY(!track.value(QStringLiteral("singername")).toString().isEmpty());

    // Dropping the earlier emission leaves only the refresh's signal in the spy.
    playlists.clear();
    recommendation.refreshTopPlaylists();
    QVERIFY(playlists.wait());
    QCOMPARE(recommendation.topPlaylistsQml().size(), 6);
}

QTEST_GUILESS_MAIN(TestCatalogueService)
#include "tst_catalogueservice.moc"
