/*
 * Drives the QML home page and the playlist detail page through a UI harness wired to the
 * recommendation controller, the player and a local service process. The host document shows
 * HomePage until a pushPage call names the detail page's URL. It then activates the Loader, which
 * is never switched off, so both pages stay alive across back-and-forth. Tests fetch the top
 * lists, wait for the cards, then click, hover and read items by object name, comparing them with
 * the controller's QML lists and the player's queue. root.added and root.pushes, read through
 * eval, are expected to hold the notices shown and the pages pushed. The service's fault settings
 * delay or fail single routes.
 */
#include "catalogue/recommendation.h"
#include "player/playlistmanager.h"
#include "serviceprocess.h"
#include "uitestcase.h"

#include <QApplication>
#include <QQuickItem>
#include <QtTest>

// The home page and the featured-playlist page with the real recommendation
// controller and player against the local music service.
class TestHomePages : public UiTestCase
{
    Q_OBJECT

public:
    TestHomePages();

private slots:
    void homeShowsTheServiceLists();
    void bannerPlaysAllTopSongsOnlyWhenLoaded();
    void refreshFadesAndAsksAgain();
    void topSongCardPlaysAndShowsThePlayingVeil();
    void playlistCardOpensItsTracks();
    void newPlaylistKeepsOldTracksUntilItsReply();
    void detailActionsQueueNextAndPlayAll();
    void togetherModeHidesPlayAllAndAddsToTheRoom();
    void emptyListsAreAskedForAgainWhenShown();

private:
    void loadHomeLists();
    QStringList trackTitles() const;
};

namespace {

// Home under a playlist page created on its first opening and kept, as the
// page stack does.
const QByteArray host = UiHarness::hostDocument(R"(
    property bool showDetail: false
    Connections {
        target: BasicConfig
        function onPushPage(url) {
            root.showDetail = url === BasicConfig.playlistDetailPageUrl
            if (root.showDetail)
                detailLoader.active = true
        }
    }
    HomePage {
        x: 200
        y: 60
        width: 857
        height: 592
        visible: !root.showDetail
    }
    Loader {
        id: detailLoader
        x: 200
        y: 60
        width: 857
        height: 592
        active: false
        visible: root.showDetail
        source: "qrc:/Src/ComponentPage/PlaylistDetailPage.qml"
    }
)");

} // namespace

// The host document above is handed to the base test case.
TestHomePages::TestHomePages()
    : UiTestCase(host)
{
}

// QTRY polls while the replies arrive. It waits for exactly six playlist cards, and for more than
// six song cards.
void TestHomePages::loadHomeLists()
{
    m_ui->recommendation()->fetchTopSongs();
    m_ui->recommendation()->fetchTopPlaylists();
    QTRY_COMPARE(m_ui->shown(QStringLiteral("playlistCard")).size(), 6);
    QTRY_VERIFY(m_ui->shown(QStringLiteral("topSongCard")).size() > 6);
}

// Collects the text of each track-title item currently shown; the list stays empty until a tracks
// reply has arrived.
QStringList TestHomePages::trackTitles() const
{
    QStringList titles;
    for (QQuickItem *title : m_ui->shown(QStringLiteral("trackTitle")))
        titles << title->property("text").toString();
    return titles;
}

void TestHomePages::homeShowsTheServiceLists()
{
    loadHomeLists();
    const QVariantList playlists = m_ui->recommendation()->topPlaylistsQml();
    QQuickItem *card = m_ui->shown(QStringLiteral("playlistCard")).at(0);
    const QVariantMap first = playlists.at(0).toMap();
    QCOMPARE(
        card->findChild<QQuickItem *>(QStringLiteral("playlistName"))->property("text").toString(),
        first.value("specialname").toString());
    // The play count is shown in units of ten thousand with one decimal: 1,234,567 gives 123.5,
    // followed by the suffix.
    QCOMPARE(
        card->findChild<QQuickItem *>(QStringLiteral("playCount"))->property("text").toString(),
        QString::number(first.value("play_count").toInt() / 10000.0, 'f', 1)
            + QStringLiteral("万播放"));
    // Every top song gets a card.
    QCOMPARE(m_ui->shown(QStringLiteral("topSongCard")).size(),
             m_ui->recommendation()->topSongsQml().size());
    QVERIFY(m_ui->isShown(QStringLiteral("bannerPlayButton")));
    // Nothing plays yet, so no playing animation is shown.
    QVERIFY(!m_ui->isShown(QStringLiteral("playingAnimation")));
}

void TestHomePages::bannerPlaysAllTopSongsOnlyWhenLoaded()
{
    // Clicked before any list has loaded: nothing may be queued and no notice may appear.
    m_ui->click(QStringLiteral("bannerPlayButton"));
    // Songs that must not be added announce nothing: only time shows it.
    QTest::qWait(100);
    QCOMPARE(m_ui->player()->playlistcount(), 0);
    QCOMPARE(m_ui->eval(QStringLiteral("root.added.length")).toInt(), 0);

    loadHomeLists();
    // An older song is queued first. The banner replaces the queue rather than appending to it, so
    // the count must then equal the top list's size, and position i must hold top song i.
    m_ui->player()->addSong(QStringLiteral("旧歌"), QStringLiteral("old-hash"), {}, {}, {}, {});
    m_ui->click(QStringLiteral("bannerPlayButton"));
    const QVariantList top = m_ui->recommendation()->topSongsQml();
    QCOMPARE(m_ui->player()->playlistcount(), top.size());
    for (int i = 0; i < top.size(); ++i)
        QCOMPARE(m_ui->player()->playlist().at(i).songhash,
                 top.at(i).toMap().value("songhash").toString());
    QCOMPARE(m_ui->eval(QStringLiteral("root.added")).toStringList(),
             QStringList { QStringLiteral("正在播放热门推荐") });
    // Playback may take up to 10 s to start against the local service.
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->player()->currentIndex(), 0, 10000);
}

void TestHomePages::refreshFadesAndAsksAgain()
{
    loadHomeLists();
    QQuickItem *grid = m_ui->findItem(QStringLiteral("playlistGrid"));
    // Counts hits on the playlist route. The second click lands while the grid is still faded from
    // the first, and both clicks must reach the service.
    const int before = UiHarness::requestCount(QStringLiteral("/top/playlist"));
    m_ui->click(QStringLiteral("refreshPlaylistsButton"));
    QTRY_VERIFY(grid->opacity() < 0.5);
    m_ui->click(QStringLiteral("refreshPlaylistsButton"));
    QTRY_COMPARE(UiHarness::requestCount(QStringLiteral("/top/playlist")), before + 2);
    // Once the replies settle, opacity, the button's rotation and the card count all return to
    // rest.
    QTRY_COMPARE(grid->opacity(), 1.0);
    QTRY_COMPARE(m_ui->findItem(QStringLiteral("refreshPlaylistsButton"))->rotation(), 0.0);
    QTRY_COMPARE(m_ui->shown(QStringLiteral("playlistCard")).size(), 6);
}

void TestHomePages::topSongCardPlaysAndShowsThePlayingVeil()
{
    loadHomeLists();
    QQuickItem *card = m_ui->shown(QStringLiteral("topSongCard")).at(1);
    const QVariantMap song = m_ui->recommendation()->topSongsQml().at(1).toMap();
    // A song card queues only that song, with a notice that ends with its name.
    m_ui->click(card);
    QCOMPARE(m_ui->player()->playlistcount(), 1);
    QCOMPARE(m_ui->eval(QStringLiteral("root.added")).toStringList(),
             QStringList { QStringLiteral("正在播放: ") + song.value("songname").toString() });
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->player()->currentSonghash(), song.value("songhash").toString(),
                              10000);
    // Exactly one card shows the animation, and the clicked card's playing property must become
    // true.
    QTRY_COMPARE(m_ui->shown(QStringLiteral("playingAnimation")).size(), 1);
    QVERIFY(card->property("playing").toBool());
}

void TestHomePages::playlistCardOpensItsTracks()
{
    loadHomeLists();
    const QVariantMap first = m_ui->recommendation()->topPlaylistsQml().at(0).toMap();
    m_ui->click(m_ui->shown(QStringLiteral("playlistCard")).at(0));
    // The click must push the detail page's URL and set playlistDetailId to the playlist's
    // global_collection_id.
    QCOMPARE(m_ui->eval(QStringLiteral("root.pushes")).toStringList(),
             QStringList { QStringLiteral("qrc:/Src/ComponentPage/PlaylistDetailPage.qml") });
    QCOMPARE(m_ui->eval(QStringLiteral("BasicConfig.playlistDetailId")).toString(),
             first.value("global_collection_id").toString());
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("PlaylistDetailPage")));
    QCOMPARE(m_ui->text(QStringLiteral("detailName")), first.value("specialname").toString());
    QCOMPARE(m_ui->text(QStringLiteral("detailIntro")), first.value("intro").toString());
    QTRY_VERIFY(!m_ui->recommendation()->playlistTracksQml().isEmpty());
    QTRY_VERIFY(!trackTitles().isEmpty());
    QCOMPARE(
        trackTitles().first(),
        m_ui->recommendation()->playlistTracksQml().first().toMap().value("songname").toString());
}

void TestHomePages::newPlaylistKeepsOldTracksUntilItsReply()
{
    loadHomeLists();
    const QVariantList playlists = m_ui->recommendation()->topPlaylistsQml();
    m_ui->click(m_ui->shown(QStringLiteral("playlistCard")).at(0));
    QTRY_VERIFY(!trackTitles().isEmpty());
    const QStringList firstTracks = trackTitles();

    // The delay fault on the tracks route opens a window in which the new header already shows
    // over the old rows.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("playlist/track/all=800") } }));
    // Going home hides the detail page without destroying it, so its old rows are still in place
    // when it returns.
    m_ui->eval(QStringLiteral("BasicConfig.pushPage(BasicConfig.homePageUrl)"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("HomePage")));
    m_ui->click(m_ui->shown(QStringLiteral("playlistCard")).at(1));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("PlaylistDetailPage")));
    // The header follows at once; the old tracks stay until the new reply.
    QCOMPARE(m_ui->text(QStringLiteral("detailName")),
             playlists.at(1).toMap().value("specialname").toString());
    m_ui->settle();
    QCOMPARE(trackTitles().first(), firstTracks.first());
    // Waits up to 5 s for the delayed reply to replace the rows, then checks that they match the
    // controller's new list.
    QTRY_VERIFY_WITH_TIMEOUT(trackTitles().first() != firstTracks.first(), 5000);
    QCOMPARE(
        trackTitles().first(),
        m_ui->recommendation()->playlistTracksQml().first().toMap().value("songname").toString());
}

void TestHomePages::detailActionsQueueNextAndPlayAll()
{
    loadHomeLists();
    m_ui->click(m_ui->shown(QStringLiteral("playlistCard")).at(0));
    QTRY_VERIFY(m_ui->shown(QStringLiteral("detailTrackRow")).size() > 2);
    const QVariantList tracks = m_ui->recommendation()->playlistTracksQml();
    const QString name = m_ui->text(QStringLiteral("detailName"));

    QQuickItem *row = m_ui->shown(QStringLiteral("detailTrackRow")).at(2);
    // Moving the pointer away first means no row starts hovered; the action buttons appear only
    // under the pointer.
    m_ui->moveAway();
    QVERIFY(!m_ui->isShown(QStringLiteral("trackPlayNextButton")));
    m_ui->hover(row);
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("trackPlayNextButton")));
    QVERIFY(m_ui->isShown(QStringLiteral("trackPlayNowButton")));
    // Outside a room there is no add-to-room button.
    QVERIFY(!m_ui->isShown(QStringLiteral("trackAddToRoomButton")));
    // The actions end inside the row, before its 10 px margin.
    QQuickItem *next = m_ui->shown(QStringLiteral("trackPlayNextButton")).at(0);
    // The right edge of the play-next button, mapped into row coordinates, must lie at or before
    // the row's width minus 10.
    QVERIFY2(next->mapToItem(row, QPointF(next->width(), 0)).x() <= row->width() - 10,
             qPrintable(QString::number(next->mapToItem(row, QPointF(next->width(), 0)).x())));
    // With an unplayed song queued, play-next must put the track ahead of it.
    m_ui->player()->addSong(QStringLiteral("旧歌"), QStringLiteral("old-hash"), {}, {}, {}, {});
    m_ui->click(QStringLiteral("trackPlayNextButton"));
    // Nothing is current: "next" is the front of the queue.
    QCOMPARE(m_ui->player()->playlist().at(0).songhash,
             tracks.at(2).toMap().value("songhash").toString());
    QCOMPARE(m_ui->eval(QStringLiteral("root.added[0]")).toString(),
             QStringLiteral("已添加到下一首: ")
                 + tracks.at(2).toMap().value("songname").toString());

    // Play all replaces the queue with the playlist's tracks in order and announces the playlist's
    // name as the second notice.
    m_ui->click(QStringLiteral("detailPlayAllButton"));
    QCOMPARE(m_ui->player()->playlistcount(), tracks.size());
    QCOMPARE(m_ui->player()->playlist().at(0).songhash,
             tracks.at(0).toMap().value("songhash").toString());
    QCOMPARE(m_ui->eval(QStringLiteral("root.added[1]")).toString(),
             QStringLiteral("正在播放: ") + name);
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->player()->currentIndex(), 0, 10000);
    // The playing track is marked in the list.
    QTRY_COMPARE(m_ui->shown(QStringLiteral("detailTrackRow")).at(0)->property("playing").toBool(),
                 true);
}

void TestHomePages::togetherModeHidesPlayAllAndAddsToTheRoom()
{
    loadHomeLists();
    QString error;
    // On failure joinRoom fills error, which QVERIFY2 prints.
    QVERIFY2(m_ui->joinRoom(QStringLiteral("ui-home"), &error), qPrintable(error));
    // Inside a room the banner's play button disappears.
    QTRY_VERIFY(!m_ui->isShown(QStringLiteral("bannerPlayButton")));

    const QVariantMap song = m_ui->recommendation()->topSongsQml().at(3).toMap();
    m_ui->click(m_ui->shown(QStringLiteral("topSongCard")).at(3));
    // Waits for the room's entry with that hash; the card's union_cover must arrive as cover_url.
    const QJsonObject added = m_ui->waitForRoomSong(song.value("songhash").toString());
    QCOMPARE(added.value("songname").toString(), song.value("songname").toString());
    QCOMPARE(added.value("album_name").toString(), song.value("album_name").toString());
    QCOMPARE(added.value("duration").toString(), song.value("duration").toString());
    QCOMPARE(added.value("cover_url").toString(), song.value("union_cover").toString());
    // In a room, the click adds nothing to the local queue and shows no notice.
    QCOMPARE(m_ui->player()->playlist().size(), 0);
    QCOMPARE(m_ui->eval(QStringLiteral("root.added.length")).toInt(), 0);

    m_ui->click(m_ui->shown(QStringLiteral("playlistCard")).at(0));
    QTRY_VERIFY(m_ui->shown(QStringLiteral("detailTrackRow")).size() > 1);
    // In a room, play all is hidden and a hovered row offers only add-to-room.
    QVERIFY(!m_ui->isShown(QStringLiteral("detailPlayAllButton")));
    m_ui->hover(m_ui->shown(QStringLiteral("detailTrackRow")).at(1));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("trackAddToRoomButton")));
    QVERIFY(!m_ui->isShown(QStringLiteral("trackPlayNowButton")));
    QVERIFY(!m_ui->isShown(QStringLiteral("trackPlayNextButton")));
    m_ui->click(QStringLiteral("trackAddToRoomButton"));
    const QVariantMap track = m_ui->recommendation()->playlistTracksQml().at(1).toMap();
    const QJsonObject trackAdded = m_ui->waitForRoomSong(track.value("songhash").toString());
    QCOMPARE(trackAdded.value("songname").toString(), track.value("songname").toString());
    QCOMPARE(trackAdded.value("cover_url").toString(), track.value("union_cover").toString());
}

void TestHomePages::emptyListsAreAskedForAgainWhenShown()
{
    // Sums the hits on both routes, so each full round of fetching adds 2.
    const auto requests = [] {
        return UiHarness::requestCount(QStringLiteral("/top/song"))
            + UiHarness::requestCount(QStringLiteral("/top/playlist"));
    };
    // The fetches at start fail: both grids stay empty.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("fail"), QStringLiteral("top/song=http500") },
          { QStringLiteral("fail"), QStringLiteral("top/playlist=notjson") } }));
    // Both failing fetches must reach the service before the faults are cleared; otherwise they
    // could succeed.
    int sent = requests();
    m_ui->recommendation()->fetchTopSongs();
    m_ui->recommendation()->fetchTopPlaylists();
    QTRY_COMPARE(requests(), sent + 2);
    QVERIFY(UiHarness::service().resetFaults());
    // The failed replies leave the song grid empty.
    QVERIFY(m_ui->shown(QStringLiteral("topSongCard")).isEmpty());

    // Away and back: the empty lists are asked for again.
    m_ui->eval(QStringLiteral("root.showDetail = true"));
    m_ui->eval(QStringLiteral("root.showDetail = false"));
    QTRY_COMPARE(m_ui->shown(QStringLiteral("playlistCard")).size(), 6);
    QTRY_VERIFY(m_ui->shown(QStringLiteral("topSongCard")).size() > 6);
    QCOMPARE(requests(), sent + 4);

    // Lists that hold entries are kept.
    sent = requests();
    m_ui->eval(QStringLiteral("root.showDetail = true"));
    m_ui->eval(QStringLiteral("root.showDetail = false"));
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(200);
    // Lists that already hold entries cause no request on showing.
    QCOMPARE(requests(), sent);
}

MIRELO_UI_TEST_MAIN(TestHomePages)

#include "tst_homepages.moc"
