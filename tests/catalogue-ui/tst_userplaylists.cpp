/*
 * Tests the user playlist page and its login popup against the local service, with the real
 * UserManager and player. The host document is loaded per test through loadPage, not in the
 * constructor, so that a test can log in, fill the cache or set faults before the page exists.
 * Each logged-in test uses a new account from freshMobile. The tests watch the page through eval
 * on its properties, named items through m_ui, UserManager signals and service request counts.
 * Reply timing is steered with injected delays and failures, or with a ScriptedHttpServer that
 * replaces the service for one test.
 */
#include "account/usermanager.h"
#include "core/servicesettings.h"
#include "player/playlistmanager.h"
#include "scriptedhttpserver.h"
#include "serviceprocess.h"
#include "uitestcase.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

// "我的歌单" with the real account controller and player against the local
// music service.
class TestUserPlaylists : public UiTestCase
{
    Q_OBJECT

public:
    TestUserPlaylists();

private slots:
    void tracksAreNormalised_data();
    void tracksAreNormalised();
    void loggedOutInvitesToLogIn();
    void cachedPlaylistsShowWithoutLoadingLine();
    void withoutCacheLoadingLineUntilFirstReply();
    void playlistsPageByTwenty();
    void tracksPageByThirtyAndFilterPlaysMatches();
    void cachedTracksOpenAtOnce();
    void logoutReturnsToInvitationAndLoginToList();
    void togetherModeOffersOnlyRoomAdds();
    void lateTrackRepliesAreDropped_data();
    void lateTrackRepliesAreDropped();
    void failedRequestOffersRetry_data();
    void failedRequestOffersRetry();

private:
    // Kept out of the constructor, which passes no document, because several tests must log in or
    // inject faults before the page loads.
    void loadPage();
    void openPlaylist(int row);
    void goBack();
    // True while the page's viewState is "detail", that is, while a playlist's tracks are open.
    bool inDetail() { return m_ui->eval(QStringLiteral("page.viewState")).toString() == "detail"; }
    QList<QQuickItem *> playlistRows() const
    {
        return m_ui->shown(QStringLiteral("userPlaylistRow"));
    }
    QList<QQuickItem *> trackRows() const { return m_ui->shown(QStringLiteral("userTrackRow")); }
    // The hash field of each entry in currentSongs, in list order.
    QStringList shownHashes()
    {
        QStringList hashes;
        for (const QVariant &song : m_ui->eval(QStringLiteral("page.currentSongs")).toList())
            hashes << song.toMap().value("hash").toString();
        return hashes;
    }
    void scrollToEnd(const QString &list) { m_ui->scrollToEnd(m_ui->findItem(list)); }
};

namespace {

// normalise(json) parses JSON text and passes it to Data.normalised, so data rows can feed raw
// track JSON.
const QByteArray host
    = UiHarness::hostDocument(R"(
    function normalise(json) {
        return Data.normalised(JSON.parse(json))
    }
    UserPlaylistPage {
        id: page
        x: 200
        y: 60
        width: 857
        height: 592
    }
    LoginPage {
        id: loginPopup
    }
)",
                              R"(import "qrc:/Src/ComponentPage/UserPlaylistData.js" as Data)");

int nextMobile = 0;
QString freshMobile()
{
    // The pid spreads numbers across processes and the counter across logins. For pid 12345 the
    // first call gives 10000000 + 345 * 1000 + 1 = 10345001, so the number is 13710345001. Two
    // processes overlap only when their pids match modulo 1000, or when a counter goes past 999.
    return QStringLiteral("137%1").arg(10000000 + (QCoreApplication::applicationPid() % 1000) * 1000
                                       + ++nextMobile);
}

} // namespace

TestUserPlaylists::TestUserPlaylists()
    : UiTestCase()
{
}

void TestUserPlaylists::loadPage()
{
    // load returns an error text, which is empty on success.
    const QString error = m_ui->load(host);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestUserPlaylists::openPlaylist(int row)
{
    // Waits until enough rows exist, since the playlists arrive asynchronously.
    QTRY_VERIFY(playlistRows().size() > row);
    m_ui->click(playlistRows().at(row));
    QTRY_VERIFY(inDetail());
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("trackList")));
}

void TestUserPlaylists::goBack()
{
    // The top bar's back button steps out of the tracks first.
    QVERIFY(m_ui->eval(QStringLiteral("BasicConfig.pageHoldsBack")).toBool());
    // pageHoldsBack true means the global back action belongs to the page. Once the page leaves
    // the detail view, the test expects the flag to be released.
    m_ui->eval(QStringLiteral("BasicConfig.goBack()"));
    QTRY_VERIFY(!inDetail());
    QVERIFY(!m_ui->eval(QStringLiteral("BasicConfig.pageHoldsBack")).toBool());
}

void TestUserPlaylists::tracksAreNormalised_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QVariantMap>("expected");
    // Builds the four fields that each data row compares.
    auto map = [](const QString &songname, const QString &singer, const QString &album,
                  const QString &duration) {
        return QVariantMap { { "songname", songname },
                             { "singername", singer },
                             { "album_name", album },
                             { "duration", duration } };
    };
    // A name of the form "singer - title" is split; with three parts the title is the last part.
    // timelen is in milliseconds, so 245400 gives 245.4 s, which is 04:05, while 245600 rounds to
    // 04:06.
    QTest::addRow("name holds singer and title")
        << R"({"name":"A - B","timelen":245400})" << map("B", "A", "", "04:05");
    QTest::addRow("title of three parts is the last")
        << R"({"name":"A - B - C"})" << map("C", "A", "", "");
    // Explicit fields win over the name: songname, the first singerinfo name, and albuminfo's name
    // over album_name.
    QTest::addRow("own fields win")
        << R"({"name":"A - B","songname":"S","singerinfo":[{"name":"X"},{"name":"Y"}],)"
           R"("albuminfo":{"name":"专辑"},"album_name":"其他","duration":"3:07"})"
        << map("S", "X", "专辑", "3:07");
    QTest::addRow("seconds and rounding")
        << R"({"name":"整首","duration":"75","album_name":"单曲"})"
        << map("整首", "", "单曲", "01:15");
    QTest::addRow("milliseconds rounded")
        << R"({"name":"T","timelen":245600})" << map("T", "", "", "04:06");
    // 3725000 ms is 3725 s, which is 1:02:05. A duration in seconds such as 36000 gives 10:00:00,
    // and a negative one gives empty text.
    QTest::addRow("an hour and more")
        << R"({"name":"T","timelen":3725000})" << map("T", "", "", "1:02:05");
    QTest::addRow("hours in seconds")
        << R"({"name":"T","duration":"36000"})" << map("T", "", "", "10:00:00");
    QTest::addRow("bad duration") << R"({"name":"T","duration":"-5"})" << map("T", "", "", "");
    QTest::addRow("nothing") << R"({})" << map("", "", "", "");
}

void TestUserPlaylists::tracksAreNormalised()
{
    QFETCH(QString, track);
    QFETCH(QVariantMap, expected);
    loadPage();
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(m_ui->root(), "normalise", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, track)));
    const QVariantMap song = result.toMap();
    // Only the expected keys are compared, so extra keys in the result do not matter.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(song.value(it.key()).toString(), it.value().toString());

    // Covers ask for 80 px in both keys.
    QVERIFY(QMetaObject::invokeMethod(
        m_ui->root(), "normalise", Q_RETURN_ARG(QVariant, result),
        Q_ARG(QVariant, QStringLiteral(R"({"cover":"x/{size}/{size}.jpg"})"))));
    // Only the first {size} is replaced: x/{size}/{size}.jpg becomes x/80/{size}.jpg, in both
    // cover and union_cover.
    QCOMPARE(result.toMap().value("cover").toString(), QStringLiteral("x/80/{size}.jpg"));
    QCOMPARE(result.toMap().value("union_cover").toString(), QStringLiteral("x/80/{size}.jpg"));
}

void TestUserPlaylists::loggedOutInvitesToLogIn()
{
    loadPage();
    QVERIFY(m_ui->isShown(QStringLiteral("loginInvitation")));
    QVERIFY(!m_ui->isShown(QStringLiteral("playlistList")));
    m_ui->click(QStringLiteral("goLoginButton"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("loginPopup.opened")).toBool());
    // A logged-out page must not ask for playlists at all.
    QCOMPARE(UiHarness::requestCount(QStringLiteral("/user/playlist")), 0);
}

void TestUserPlaylists::cachedPlaylistsShowWithoutLoadingLine()
{
    // Fetching the first page before the page exists fills the account's playlist data in
    // UserManager. The delay set next makes the page's own refresh arrive only after the checks
    // below.
    QVERIFY(m_ui->logIn(freshMobile()));
    QSignalSpy received(m_ui->users(), &UserManager::userPlaylistReceived);
    m_ui->users()->fetchUserPlaylist(1, 20);
    QVERIFY(received.wait(5000));
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("user/playlist=800") } }));

    loadPage();
    m_ui->settle();
    // The 20 playlists are there at once with no loading line, so they come from the earlier
    // fetch, not from a reply.
    QCOMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 20);
    QVERIFY(!playlistRows().isEmpty());
    QVERIFY(!m_ui->isShown(QStringLiteral("playlistsLoading")));
    QVERIFY(!m_ui->isShown(QStringLiteral("noPlaylists")));
    // The page's own refresh reply arrives; the count stays 20 and the first row shows
    // data.info[0].name from that reply.
    QVERIFY(received.wait(5000));
    QCOMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 20);
    const QVariantMap first
        = received.last().at(0).toMap().value("data").toMap().value("info").toList().at(0).toMap();
    QCOMPARE(playlistRows()
                 .at(0)
                 ->findChild<QQuickItem *>(QStringLiteral("userPlaylistName"))
                 ->property("text")
                 .toString(),
             first.value("name").toString());
}

void TestUserPlaylists::withoutCacheLoadingLineUntilFirstReply()
{
    QVERIFY(m_ui->logIn(freshMobile()));
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("user/playlist=800") } }));
    loadPage();
    // Without earlier data, the loading line shows immediately and the empty state does not, so no
    // reply is mistaken for an empty account.
    QVERIFY(m_ui->isShown(QStringLiteral("playlistsLoading")));
    QVERIFY(!m_ui->isShown(QStringLiteral("noPlaylists")));
    QCOMPARE(playlistRows().size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 20,
                              5000);
    QTRY_VERIFY(!playlistRows().isEmpty());
    QVERIFY(!m_ui->isShown(QStringLiteral("playlistsLoading")));
}

void TestUserPlaylists::playlistsPageByTwenty()
{
    QVERIFY(m_ui->logIn(freshMobile()));
    loadPage();
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 20);
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("user/playlist=800") } }));
    const int before = UiHarness::requestCount(QStringLiteral("/user/playlist"));
    scrollToEnd(QStringLiteral("playlistList"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("playlistsFooter")));
    QCOMPARE(m_ui->text(QStringLiteral("playlistsFooter")), QStringLiteral("加载更多..."));
    // Repeated scrolling while the page loads must not send another request, which is checked by
    // the before + 1 count below.
    scrollToEnd(QStringLiteral("playlistList"));
    m_ui->findItem(QStringLiteral("playlistList"))->setProperty("contentY", 0);
    scrollToEnd(QStringLiteral("playlistList"));
    // New accounts hold 23 playlists: the second page of three ends the paging.
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 23,
                              5000);
    QTRY_COMPARE(m_ui->text(QStringLiteral("playlistsFooter")), QStringLiteral("共 23 个歌单"));
    // The two rows of scrolling above produced a single request.
    QCOMPARE(UiHarness::requestCount(QStringLiteral("/user/playlist")), before + 1);
    scrollToEnd(QStringLiteral("playlistList"));
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(200);
    QCOMPARE(UiHarness::requestCount(QStringLiteral("/user/playlist")), before + 1);
    QCOMPARE(playlistRows().size() > 0, true);
}

void TestUserPlaylists::tracksPageByThirtyAndFilterPlaysMatches()
{
    QVERIFY(m_ui->logIn(freshMobile()));
    loadPage();
    // The first playlist of a new account holds 36 tracks.
    openPlaylist(0);
    // The first page shows 30 tracks, while tracksCount already shows the total of 36.
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.currentSongs.length")).toInt(), 30);
    QCOMPARE(m_ui->text(QStringLiteral("tracksCount")), QStringLiteral("共36首"));
    QVERIFY(m_ui->eval(QStringLiteral("page.hasMoreSongs")).toBool());
    scrollToEnd(QStringLiteral("trackList"));

    // Scrolling to the end loaded the remaining 6 tracks and ended the paging.
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.currentSongs.length")).toInt(), 36);
    QVERIFY(!m_ui->eval(QStringLiteral("page.hasMoreSongs")).toBool());
    scrollToEnd(QStringLiteral("trackList"));
    QTRY_COMPARE(m_ui->text(QStringLiteral("tracksFooter")), QStringLiteral("已加载全部 36 首"));

    // A filter: the count line and play-all follow the matching tracks only.
    const QVariantList songs = m_ui->eval(QStringLiteral("page.currentSongs")).toList();
    // The expected matches mirror the filter: a case-insensitive substring of songname, singername
    // or album_name. Taking the first song's singer guarantees at least one match, and the test
    // requires that not every track matches.
    const QString singer = songs.at(0).toMap().value("singername").toString();
    QStringList matching;
    for (const QVariant &song : songs) {
        const QVariantMap map = song.toMap();
        if (map.value("songname").toString().contains(singer, Qt::CaseInsensitive)
            || map.value("singername").toString().contains(singer, Qt::CaseInsensitive)
            || map.value("album_name").toString().contains(singer, Qt::CaseInsensitive))
            matching << map.value("hash").toString();
    }
    QVERIFY(matching.size() < songs.size());
    m_ui->click(QStringLiteral("trackFilterField"));
    // The filter text is typed with spaces around it and must still give the same matches.
    m_ui->typeText(QStringLiteral(" ") + singer + QStringLiteral(" "));
    QTRY_COMPARE(m_ui->text(QStringLiteral("tracksStatus")),
                 QStringLiteral("找到 %1 首").arg(matching.size()));
    QTRY_COMPARE(trackRows().size(), matching.size());

    // A song already in the queue must be gone after play all: the queue then equals the matching
    // hashes in order, no notice is added, and playback starts at index 0.
    m_ui->player()->addSong(QStringLiteral("旧歌"), QStringLiteral("old-hash"), {}, {}, {}, {});
    m_ui->click(QStringLiteral("playAllButton"));
    QStringList queued;
    for (const SongInfo &song : m_ui->player()->playlist())
        queued << song.songhash;
    QCOMPARE(queued, matching);
    QCOMPARE(m_ui->eval(QStringLiteral("root.added.length")).toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->player()->currentIndex(), 0, 10000);
    // Exactly one row shows the playing animation.
    QTRY_COMPARE(m_ui->shown(QStringLiteral("trackPlayingAnimation")).size(), 1);

    // Clearing the filter shows every track again.
    m_ui->click(QStringLiteral("trackFilterClear"));
    // filteredSongs is back to all 36, and the status line hides.
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.filteredSongs.length")).toInt(), 36);
    QVERIFY(!m_ui->isShown(QStringLiteral("tracksStatus")));
}

void TestUserPlaylists::cachedTracksOpenAtOnce()
{
    QVERIFY(m_ui->logIn(freshMobile()));
    loadPage();
    // Opening playlist 1 loads its tracks once; going back then clears currentSongs and
    // currentListId.
    openPlaylist(1);
    QTRY_VERIFY(!trackRows().isEmpty());
    const QString firstHash = m_ui->eval(QStringLiteral("page.currentSongs[0].hash")).toString();
    goBack();
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.currentSongs.length")).toInt(), 0);
    QCOMPARE(m_ui->eval(QStringLiteral("page.currentListId")).toString(), QString());

    // With track replies delayed by 800 ms, the reopened playlist must show the earlier tracks at
    // once, without isLoadingDetail.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("playlist/track/all=800") } }));
    m_ui->click(playlistRows().at(1));
    QTRY_VERIFY(inDetail());
    QCOMPARE(m_ui->eval(QStringLiteral("page.currentSongs[0].hash")).toString(), firstHash);
    QVERIFY(!m_ui->eval(QStringLiteral("page.isLoadingDetail")).toBool());
    // Snapshot taken after the click; an unchanged count below shows that the rows appeared before
    // any further request was answered.
    const int requested = UiHarness::requestCount(QStringLiteral("/playlist/track/all"));
    QTRY_VERIFY(!trackRows().isEmpty());
    QVERIFY(!m_ui->isShown(QStringLiteral("tracksStatus")));
    // All this before the slowed reply came back.
    QCOMPARE(UiHarness::requestCount(QStringLiteral("/playlist/track/all")), requested);

    // Going back clears the filter text too.
    m_ui->click(QStringLiteral("trackFilterField"));
    // "zz" matches no track, which gives a non-empty filter to clear.
    m_ui->typeText(QStringLiteral("zz"));
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.filteredSongs.length")).toInt(), 0);
    goBack();
    QCOMPARE(m_ui->eval(QStringLiteral("page.searchKeyword")).toString(), QString());
    // Going back must clear both the page's searchKeyword and the field's own text.
    QCOMPARE(m_ui->findItem(QStringLiteral("trackFilterField"))->property("text").toString(),
             QString());
}

void TestUserPlaylists::logoutReturnsToInvitationAndLoginToList()
{
    const QString mobile = freshMobile();
    QVERIFY(m_ui->logIn(mobile));
    loadPage();
    openPlaylist(0);
    QTRY_VERIFY(m_ui->eval(QStringLiteral("page.currentSongs.length")).toInt() > 0);
    // Logout must return to the invitation and clear the lists and the current playlist's name and
    // id.
    m_ui->users()->logout();
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("loginInvitation")));
    QVERIFY(!m_ui->isShown(QStringLiteral("trackList")));
    QCOMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 0);
    QCOMPARE(m_ui->eval(QStringLiteral("page.currentSongs.length")).toInt(), 0);
    QCOMPARE(m_ui->eval(QStringLiteral("page.currentListName")).toString(), QString());
    QCOMPARE(m_ui->eval(QStringLiteral("page.currentListId")).toString(), QString());

    // Another account sees nothing of the previous one while its own lists load.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("user/playlist=800") } }));
    // While the second account's lists are delayed, the page shows the loading line and zero rows
    // instead of the first account's 20.
    QVERIFY(m_ui->logIn(freshMobile()));
    QVERIFY(!m_ui->isShown(QStringLiteral("loginInvitation")));
    QCOMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 0);
    QVERIFY(m_ui->isShown(QStringLiteral("playlistsLoading")));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 20,
                              5000);
    m_ui->users()->logout();
    // Faults are reset so that the first account's lists load at once after it logs in again.
    QVERIFY(UiHarness::service().resetFaults());

    // Logging back in lands on the list view, not on the detail view left open before logout.
    QVERIFY(m_ui->logIn(mobile));
    QTRY_VERIFY(!m_ui->isShown(QStringLiteral("loginInvitation")));
    QVERIFY(!inDetail());
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("playlistList")));
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 20);
    QTRY_VERIFY(!playlistRows().isEmpty());
}

void TestUserPlaylists::togetherModeOffersOnlyRoomAdds()
{
    QVERIFY(m_ui->logIn(freshMobile()));
    loadPage();
    openPlaylist(2);
    QTRY_VERIFY(trackRows().size() > 1);
    QString error;
    QVERIFY2(m_ui->joinRoom(QStringLiteral("ui-playlists"), &error), qPrintable(error));
    // The room decides what plays: no local "play all", not even when asked directly.
    QTRY_VERIFY(!m_ui->isShown(QStringLiteral("playAllButton")));
    // Called directly to show that playAll itself does nothing in a room: the local playlist is
    // checked as empty at the end.
    m_ui->eval(QStringLiteral("page.playAll()"));
    m_ui->hover(trackRows().at(1));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("userAddToRoomButton")));
    QVERIFY(!m_ui->isShown(QStringLiteral("userPlayNowButton")));
    QVERIFY(!m_ui->isShown(QStringLiteral("userAddToQueueButton")));
    m_ui->click(QStringLiteral("userAddToRoomButton"));
    // Index 1 of filteredSongs is the hovered row, because no filter is set and the rows follow
    // that list's order.
    const QVariantMap song = m_ui->eval(QStringLiteral("page.filteredSongs[1]")).toMap();
    const QJsonObject added = m_ui->waitForRoomSong(song.value("hash").toString());
    QCOMPARE(added.value("songname").toString(), song.value("songname").toString());
    QCOMPARE(added.value("singername").toString(), song.value("singername").toString());
    QCOMPARE(added.value("album_name").toString(), song.value("album_name").toString());
    QCOMPARE(added.value("duration").toString(), song.value("duration").toString());
    // The room stores the track's cover as cover_url.
    QCOMPARE(added.value("cover_url").toString(), song.value("cover").toString());
    QCOMPARE(m_ui->player()->playlist().size(), 0);
}

void TestUserPlaylists::lateTrackRepliesAreDropped_data()
{
    QTest::addColumn<bool>("earlierPage");
    QTest::addRow("tracks of another playlist") << false;
    QTest::addRow("an earlier page of the same playlist") << true;
}

void TestUserPlaylists::lateTrackRepliesAreDropped()
{
    QFETCH(bool, earlierPage);
    QVERIFY(m_ui->logIn(freshMobile()));

    // A server of this test decides which reply comes back late.
    ScriptedHttpServer scripted;
    // Points the settings at this server for one test. The scope guard points them back at the
    // shared service on any return, including a failed QVERIFY.
    scripted.useAsService();
    const auto restore = qScopeGuard([] {
        qputenv("MIRELO_SERVICE_BASE", UiHarness::service().baseUrl().toUtf8());
        ServiceSettings::reload();
    });
    // Builds a track reply with count songs hashed prefix1, prefix2 and so on, total in
    // data.count, and an optional delay before the server answers.
    const auto tracks = [](const char *prefix, int count, int total, int delayMs = 0) {
        QJsonArray songs;
        for (int i = 1; i <= count; ++i) {
            songs.append(QJsonObject { { "hash", QStringLiteral("%1%2").arg(prefix).arg(i) },
                                       { "name", QStringLiteral("歌手 - 歌%1").arg(i) } });
        }
        const QJsonObject reply {
            { "status", 1 }, { "data", QJsonObject { { "count", total }, { "songs", songs } } }
        };
        return ScriptedReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact), 200,
                                   delayMs);
    };
    // Two playlists: list-a with 40 tracks, so two pages of 30 and 10, and list-b with 3.
    scripted.setReply(QStringLiteral("/api/user/playlist"),
                      ScriptedReply::json(R"({"status":1,"data":{"info":[
                          {"name":"A","global_collection_id":"list-a","count":40},
                          {"name":"B","global_collection_id":"list-b","count":3}]}})"));
    const QString tracksPath = QStringLiteral("/api/playlist/track/all");
    // Long enough for the next playlist or page to open in the meantime.
    const int lateMs = 4000;
    // Counts each playlistDetailReceived signal, including the one for the late reply.
    QSignalSpy delivered(m_ui->users(), &UserManager::playlistDetailReceived);
    loadPage();
    QTRY_COMPARE(m_ui->eval(QStringLiteral("page.playlists.length")).toInt(), 2);
    // Opened as a row click does; the replies are what this test is about.
    const auto open = [this](int row) {
        // Opens the playlist through the page function, so the test does not depend on clicking a
        // row.
        m_ui->eval(QStringLiteral("page.openPlaylist(page.playlists[%1])").arg(row));
        QVERIFY(inDetail());
    };

    if (earlierPage) {
        // Replies are queued in request order: list-a's first page, its second page delayed by 4 s
        // with "late" hashes, and the first page again after reopening. Only a1 to a30 may end up
        // shown.
        scripted.queueReply(tracksPath, tracks("a", 30, 40));
        scripted.queueReply(tracksPath, tracks("late", 10, 40, lateMs));
        scripted.queueReply(tracksPath, tracks("a", 30, 40));
        open(0);
        QTRY_COMPARE(m_ui->eval(QStringLiteral("page.currentSongs.length")).toInt(), 30);
        scrollToEnd(QStringLiteral("trackList"));
        QTRY_COMPARE(scripted.requests(tracksPath).size(), 2);
    } else {
        // list-a's only reply is delayed and holds "late" hashes; list-b's comes at once. Only b1
        // to b3 may end up shown.
        scripted.queueReply(tracksPath, tracks("late", 3, 3, lateMs));
        scripted.queueReply(tracksPath, tracks("b", 3, 3));
        open(0);
        QTRY_COMPARE(scripted.requests(tracksPath).size(), 1);
    }
    m_ui->eval(QStringLiteral("page.backToList()"));
    open(earlierPage ? 0 : 1);
    // Three track requests with an earlier page pending, two when switching playlists.
    QTRY_COMPARE(scripted.requests(tracksPath).size(), earlierPage ? 3 : 2);
    QStringList expected;
    for (int i = 1; i <= (earlierPage ? 30 : 3); ++i)
        expected << QStringLiteral("%1%2").arg(earlierPage ? "a" : "b").arg(i);
    QTRY_COMPARE(shownHashes(), expected);
    const QString shownId = m_ui->eval(QStringLiteral("page.currentListId")).toString();
    QCOMPARE(shownId, earlierPage ? QStringLiteral("list-a") : QStringLiteral("list-b"));

    // The slowed reply comes back last and changes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), earlierPage ? 3 : 2, 10000);
    // After every reply, the late one included, has been delivered and handled, the list id and
    // hashes are unchanged. The page is not stuck loading more, and play all queues exactly the
    // expected hashes.
    m_ui->settle();
    QCOMPARE(m_ui->eval(QStringLiteral("page.currentListId")).toString(), shownId);
    QCOMPARE(shownHashes(), expected);
    QVERIFY(!m_ui->eval(QStringLiteral("page.isLoadingMoreSongs")).toBool());
    m_ui->click(QStringLiteral("playAllButton"));
    QStringList queued;
    for (const SongInfo &song : m_ui->player()->playlist())
        queued << song.songhash;
    QCOMPARE(queued, expected);
}

void TestUserPlaylists::failedRequestOffersRetry_data()
{
    QTest::addColumn<bool>("tracks");
    QTest::addColumn<bool>("nextPage");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("countAfterRetry");

    // Each row names what fails, which page fails, how it fails, and the count after a retry: 20
    // or 23 playlists, 30 or 36 tracks.
    QTest::addRow("playlists, first page, HTTP error") << false << false << "http500" << 20;
    QTest::addRow("playlists, next page, dropped") << false << true << "drop" << 23;
    QTest::addRow("tracks, first page, dropped") << true << false << "drop" << 30;
    QTest::addRow("tracks, next page, HTTP error") << true << true << "http500" << 36;
}

void TestUserPlaylists::failedRequestOffersRetry()
{
    QFETCH(bool, tracks);
    QFETCH(bool, nextPage);
    QFETCH(QString, mode);
    QFETCH(int, countAfterRetry);

    // Item and property names are built from the tracks flag. Failure, Retry and Footer items are
    // prefix plus suffix, such as tracksRetry.
    const QString endpoint
        = tracks ? QStringLiteral("playlist/track/all") : QStringLiteral("user/playlist");
    const QString prefix = tracks ? QStringLiteral("tracks") : QStringLiteral("playlists");
    const QString count = tracks ? QStringLiteral("page.currentSongs.length")
                                 : QStringLiteral("page.playlists.length");
    const QString loading
        = tracks ? QStringLiteral("tracksStatus") : QStringLiteral("playlistsLoading");
    const QString loadingMore = tracks ? QStringLiteral("page.isLoadingMoreSongs")
                                       : QStringLiteral("page.isLoadingMorePlaylists");
    const QString list = tracks ? QStringLiteral("trackList") : QStringLiteral("playlistList");
    const auto fail = [&] {
        QVERIFY(UiHarness::service().setFaults(
            { { QStringLiteral("fail"), endpoint + QLatin1Char('=') + mode } }));
    };

    QVERIFY(m_ui->logIn(freshMobile()));
    // For the first playlist page, the fault must be set before the page loads and sends its first
    // request.
    if (!tracks && !nextPage)
        fail();
    loadPage();
    if (tracks) {
        // For the first track page, the playlists load normally and the fault goes in just before
        // the playlist opens.
        if (!nextPage)
            fail();
        openPlaylist(0);
    }
    // For a next page, the first page must arrive before the fault is set; the scroll to the end
    // then sends the failing request.
    if (nextPage) {
        QTRY_COMPARE(m_ui->eval(count).toInt(), tracks ? 30 : 20);
        fail();
        scrollToEnd(list);
    }

    const QString failure = prefix + QStringLiteral("Failure");
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isShown(failure), 10000);
    // The loading line is either hidden or blank while the failure shows.
    QVERIFY(!m_ui->isShown(loading) || m_ui->text(loading).isEmpty());
    // A failure must not leave the loading-more flag set, show a footer or fall back to the
    // empty-playlists state.
    QVERIFY(!m_ui->eval(loadingMore).toBool());
    QVERIFY(!m_ui->isShown(prefix + QStringLiteral("Footer")));
    QVERIFY(!m_ui->isShown(QStringLiteral("noPlaylists")));

    // Faults are cleared before the retry so that it succeeds, and the Retry item is scrolled into
    // view so the click reaches it.
    QVERIFY(UiHarness::service().resetFaults());
    m_ui->bringIntoView(m_ui->findItem(prefix + QStringLiteral("Retry")));
    m_ui->click(prefix + QStringLiteral("Retry"));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->eval(count).toInt(), countAfterRetry, 5000);
    QTRY_VERIFY(!m_ui->isShown(failure));
}

MIRELO_UI_TEST_MAIN(TestUserPlaylists)

#include "tst_userplaylists.moc"
