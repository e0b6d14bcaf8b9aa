/*
 * Tests Recommendation's three lists (top songs, top playlists and a playlist's tracks) against a
 * scripted server. It checks how each reply element maps to the flat map read by QML, the query
 * each request carries, how failures keep or empty a list, and how refresh picks a category. load
 * is the common path: it sets the reply, counts ended requests on every HttpGetRequester child,
 * calls the matching fetch, and returns the list or a one-string marker of what went wrong. init
 * resets the server, so rows never see each other's replies or requests.
 */
#include "catalogue/httpgetrequester.h"
#include "catalogue/recommendation.h"
#include "logcapture.h"
#include "scriptedhttpserver.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString topSongPath = QStringLiteral("/api/top/song");
const QString topPlaylistPath = QStringLiteral("/api/top/playlist");
const QString tracksPath = QStringLiteral("/api/playlist/track/all");

// Selects which of the three lists a row exercises; it is declared as a metatype below so that it
// can be a data column.
enum class List { TopSongs, Playlists, Tracks };

// Builds the expected map with the six keys that top songs and playlist tracks share, in the form
// the test compares against.
QVariantMap song(const QString &name, const QString &singer, const QString &hash,
                 const QString &cover, const QString &album, const QString &duration)
{
    return { { QStringLiteral("songname"), name },    { QStringLiteral("singername"), singer },
             { QStringLiteral("songhash"), hash },    { QStringLiteral("union_cover"), cover },
             { QStringLiteral("album_name"), album }, { QStringLiteral("duration"), duration } };
}

} // namespace

// Needed for QTest::addColumn<List> and QFETCH(List, ...) to accept the enum.
Q_DECLARE_METATYPE(List)

class TestRecommendation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server.useAsService(); }
    void init() { m_server.reset(); }
    void topSongs_data();
    void topSongs();
    void topPlaylists_data();
    void topPlaylists();
    void playlistTracks_data();
    void playlistTracks();
    void failures_data();
    void failures();
    void refreshDrawsEveryCategory();
    void tracksKeptUntilReply();

private:
    // Sends the list's request and waits for its change signal.
    QVariantList load(Recommendation &recommendation, List list, const ScriptedReply &reply);
    static QString pathOf(List list);
    static QVariantList listOf(const Recommendation &recommendation, List list);

    ScriptedHttpServer m_server;
};

QString TestRecommendation::pathOf(List list)
{
    // Every enumerator returns inside the switch; the empty result after it is never reached for a
    // valid value.
    switch (list) {
    case List::TopSongs:
        return topSongPath;
    case List::Playlists:
        return topPlaylistPath;
    case List::Tracks:
        return tracksPath;
    }
    return {};
}

QVariantList TestRecommendation::listOf(const Recommendation &recommendation, List list)
{
    switch (list) {
    case List::TopSongs:
        return recommendation.topSongsQml();
    case List::Playlists:
        return recommendation.topPlaylistsQml();
    case List::Tracks:
        return recommendation.playlistTracksQml();
    }
    return {};
}

QVariantList TestRecommendation::load(Recommendation &recommendation, List list,
                                      const ScriptedReply &reply)
{
    m_server.setReply(pathOf(list), reply);
    // Every request ends with data or a failure at its requester.
    int ended = 0;
    // The guard is the context of these connections, so they are cut when load returns and the
    // lambdas, which capture ended by reference, never run afterwards.
    QObject guard;
    for (HttpGetRequester *requester : recommendation.findChildren<HttpGetRequester *>()) {
        QObject::connect(requester, &HttpGetRequester::dataReceived, &guard, [&] { ++ended; });
        QObject::connect(requester, &HttpGetRequester::requestFailed, &guard, [&] { ++ended; });
    }
    // Each spy is made before its fetch, so an emission during the call itself is not missed.
    std::unique_ptr<QSignalSpy> spy;
    switch (list) {
    case List::TopSongs:
        spy = std::make_unique<QSignalSpy>(&recommendation, &Recommendation::topSongsChanged);
        recommendation.fetchTopSongs();
        break;
    case List::Playlists:
        spy = std::make_unique<QSignalSpy>(&recommendation, &Recommendation::topPlaylistsChanged);
        recommendation.fetchTopPlaylists();
        break;
    case List::Tracks:
        spy = std::make_unique<QSignalSpy>(&recommendation, &Recommendation::playlistTracksChanged);
        recommendation.fetchPlaylistTracks(QStringLiteral("collection_3_1_5"));
        break;
    }
    // On either marker the result is a one-element list, so a size check of 1 alone passes; the
    // map comparisons that follow are what reject it.
    if (!QTest::qWaitFor([&] { return ended > 0; }, 3000))
        return { QStringLiteral("request did not end") };
    // The request ended but the list did not change: failures uses this marker to detect that the
    // earlier list was kept.
    if (spy->isEmpty())
        return { QStringLiteral("no change signal") };
    return listOf(recommendation, list);
}

void TestRecommendation::topSongs_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QVariantMap>("expected");

    // timelength_128 is in milliseconds and is truncated: 245999 gives 245 s, shown as 04:05.
    // Authors are joined with ", ", and {size} becomes 80.
    QTest::addRow("complete") << QByteArray(
        R"({"hash":"H1","songname":"晴天","album_name":"叶惠美","timelength_128":245999,
            "authors":[{"author_name":"A"},{"author_name":"B"}],
            "trans_param":{"union_cover":"http://img/{size}.jpg"}})")
                              << song("晴天", "A, B", "H1", "http://img/80.jpg", "叶惠美", "04:05");
    // Missing fields still make one item, with empty strings and a duration of "00:00".
    QTest::addRow("missing fields") << QByteArray("{}") << song("", "", "", "", "", "00:00");
    // Mistyped values are not converted: a numeric hash, a string length and a non-object
    // trans_param all fall back to empty or "00:00".
    QTest::addRow("wrong types") << QByteArray(
        R"({"hash":1,"songname":[],"authors":"A","timelength_128":"245999",
            "trans_param":[]})") << song("", "", "", "", "", "00:00");
}

void TestRecommendation::topSongs()
{
    QFETCH(QByteArray, element);
    QFETCH(QVariantMap, expected);

    Recommendation recommendation;
    LogCapture log;
    const QVariantList list = load(recommendation, List::TopSongs,
                                   ScriptedReply::json(R"({"data":[)" + element + "]}"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toMap(), expected);
    // The completion log line reports the item count, here 1.
    QCOMPARE(log.matching(QStringLiteral("热门推荐加载完成，共 1 首")).size(), 1);

    const auto sent = m_server.requests(topSongPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("GET"));
    // Recommendation's requests also carry the requester's default User-Agent.
    QCOMPARE(sent.first().headers.value("user-agent"), QByteArray("MyApp/1.0"));
}

void TestRecommendation::topPlaylists_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QVariantMap>("expected");

    auto playlist = [](const QString &name, const QString &image, const QString &intro, int plays,
                       const QString &collection, int id, const QString &tags) {
        return QVariantMap { { QStringLiteral("specialname"), name },
                             { QStringLiteral("imgurl"), image },
                             { QStringLiteral("intro"), intro },
                             { QStringLiteral("play_count"), plays },
                             { QStringLiteral("global_collection_id"), collection },
                             { QStringLiteral("specialid"), id },
                             { QStringLiteral("tags"), tags } };
    };
    // Both {size} placeholders become 400, and tag names are joined with " / ".
    QTest::addRow("complete") << QByteArray(
        R"({"specialname":"华语","imgurl":"http://i/{size}/{size}.jpg","intro":"好听",
            "play_count":123456,"global_collection_id":"c1","specialid":77,
            "tags":[{"tag_name":"流行"},{"tag_name":"经典"}]})")
                              << playlist("华语", "http://i/400/400.jpg", "好听", 123456, "c1", 77,
                                          "流行 / 经典");
    QTest::addRow("no tags, nothing else")
        << QByteArray(R"({"tags":[]})") << playlist("", "", "", 0, "", 0, "");
    // 30000000000 exceeds the int range and gives 0, and the string "77" is not read as a number.
    QTest::addRow("numbers out of range or mistyped")
        << QByteArray(R"({"play_count":30000000000,"specialid":"77"})")
        << playlist("", "", "", 0, "", 0, "");
}

void TestRecommendation::topPlaylists()
{
    QFETCH(QByteArray, element);
    QFETCH(QVariantMap, expected);

    Recommendation recommendation;
    LogCapture log;
    const QVariantList list
        = load(recommendation, List::Playlists,
               ScriptedReply::json(R"({"data":{"special_list":[)" + element + "]}}"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toMap(), expected);
    QCOMPARE(log.matching(QStringLiteral("精选歌单加载完成，共 1 个")).size(), 1);

    const auto sent = m_server.requests(topPlaylistPath);
    QCOMPARE(sent.size(), 1);
    // A plain fetch sends only pagesize=6; category_id appears only on refresh.
    QCOMPARE(sent.first().queryKeys(), QStringList { "pagesize" });
    QCOMPARE(sent.first().queryValue(QStringLiteral("pagesize")), QStringLiteral("6"));
}

void TestRecommendation::playlistTracks_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QVariantMap>("expected");

    // The name is split at the first " - ": "A - B - C" gives singer "A" and title "B - C".
    // timelen 245999 gives 04:05, and the cover size becomes 80.
    QTest::addRow("singer and title from the name")
        << QByteArray(
               R"({"hash":"H","name":"A - B - C","timelen":245999,"albuminfo":{"name":"专辑"},
            "trans_param":{"union_cover":"http://c/{size}.jpg"}})")
        << song("B - C", "A", "H", "http://c/80.jpg", "专辑", "04:05");
    QTest::addRow("name without separator")
        << QByteArray(R"({"name":"纯音乐"})") << song("纯音乐", "", "", "", "", "00:00");
    // "A-B" lacks the spaced separator, so the whole name is the title and the singer is empty.
    QTest::addRow("separator is case- and space-exact")
        << QByteArray(R"({"name":"A-B"})") << song("A-B", "", "", "", "", "00:00");
    // "A - " splits into singer "A" and an empty title, which is kept rather than dropped.
    QTest::addRow("empty title part kept")
        << QByteArray(R"({"name":"A - "})") << song("", "A", "", "", "", "00:00");
    // A non-empty singerinfo list gives the singer ("X, Y"), while the title still comes from
    // after the separator.
    QTest::addRow("singer list wins")
        << QByteArray(R"({"name":"A - B","singerinfo":[{"name":"X"},{"name":"Y"}]})")
        << song("B", "X, Y", "", "", "", "00:00");
    QTest::addRow("empty singer list keeps the name's singer")
        << QByteArray(R"({"name":"A - B","singerinfo":[]})") << song("B", "A", "", "", "", "00:00");
    // When union_cover is empty, the track's own cover is used, with its size filled in as 80.
    QTest::addRow("own cover when the union cover is empty")
        << QByteArray(R"({"trans_param":{"union_cover":""},"cover":"http://own/{size}.jpg"})")
        << song("", "", "", "http://own/80.jpg", "", "00:00");
    QTest::addRow("wrong types") << QByteArray(
        R"({"name":5,"singerinfo":"X","timelen":"1000","albuminfo":"Z","cover":7})")
                                 << song("", "", "", "", "", "00:00");
}

void TestRecommendation::playlistTracks()
{
    QFETCH(QByteArray, element);
    QFETCH(QVariantMap, expected);

    Recommendation recommendation;
    LogCapture log;
    const QVariantList list = load(recommendation, List::Tracks,
                                   ScriptedReply::json(R"({"data":{"songs":[)" + element + "]}}"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toMap(), expected);
    QCOMPARE(log.matching(QStringLiteral("歌单曲目加载完成，共 1 首")).size(), 1);

    const auto sent = m_server.requests(tracksPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().queryKeys(), QStringList({ "id", "pagesize" }));
    // The id given to fetchPlaylistTracks is sent as "id", alongside a fixed pagesize of 50.
    QCOMPARE(sent.first().queryValue(QStringLiteral("id")), QStringLiteral("collection_3_1_5"));
    QCOMPARE(sent.first().queryValue(QStringLiteral("pagesize")), QStringLiteral("50"));
}

void TestRecommendation::failures_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("count"); // -1: the previous list stays, no signal
    QTest::addColumn<QString>("logLine");

    // For each list, the row-name prefix and the start of the warning it logs on a parse failure.
    const struct
    {
        List list;
        const char *name;
        const char *parseError;
    } lists[] = {
        { List::TopSongs, "top songs", "Top songs JSON parse error:" },
        { List::Playlists, "playlists", "Top playlists JSON parse error:" },
        { List::Tracks, "tracks", "Playlist tracks JSON parse error:" },
    };
    for (const auto &entry : lists) {
        const QString parseError = QString::fromLatin1(entry.parseError);
        // Bodies that are not JSON objects keep the earlier list, emit no signal and log one parse
        // warning.
        QTest::addRow("%s: not JSON", entry.name)
            << entry.list << ScriptedReply::json("<html>") << -1 << parseError;
        QTest::addRow("%s: JSON array", entry.name)
            << entry.list << ScriptedReply::json("[1,2]") << -1 << parseError;
        // HTTP errors and dropped connections also keep the list, but log no warning in the
        // catalogue category.
        QTest::addRow("%s: HTTP error", entry.name)
            << entry.list << ScriptedReply::json(R"({"data":[]})", 500) << -1 << QString();
        QTest::addRow("%s: connection dropped", entry.name)
            << entry.list << ScriptedReply::drop() << -1 << QString();
        // A parsable object without usable data empties the list (count 0) and does emit the
        // change signal.
        QTest::addRow("%s: data missing", entry.name)
            << entry.list << ScriptedReply::json(R"({"status":1})") << 0 << QString();
        QTest::addRow("%s: data of the wrong type", entry.name)
            << entry.list << ScriptedReply::json(R"({"data":"x"})") << 0 << QString();
    }
}

void TestRecommendation::failures()
{
    QFETCH(List, list);
    QFETCH(ScriptedReply, reply);
    QFETCH(int, count);
    QFETCH(QString, logLine);

    Recommendation recommendation;
    // One element with both hash and specialname makes an item in any of the three lists.
    const QByteArray one = R"({"hash":"H","specialname":"S"})";
    const QByteArray previous = list == List::TopSongs ? QByteArray(R"({"data":[)" + one + "]}")
        : list == List::Playlists ? QByteArray(R"({"data":{"special_list":[)" + one + "]}}")
                                  : QByteArray(R"({"data":{"songs":[)" + one + "]}}");
    // Starts from a one-item list, so a failing row can show that the list was kept.
    QCOMPARE(load(recommendation, list, ScriptedReply::json(previous)).size(), 1);

    // The capture starts after the first load, so its completion line is not counted.
    LogCapture log;
    // Clears the first reply and the recorded requests before load sets the row's reply.
    m_server.reset();
    const QVariantList after = load(recommendation, list, reply);
    if (count < 0) {
        QCOMPARE(after, QVariantList { QStringLiteral("no change signal") });
        QCOMPARE(listOf(recommendation, list).size(), 1);
    } else {
        QCOMPARE(after.size(), count);
    }
    const QStringList warnings = [&] {
        QStringList texts;
        for (const auto &line : log.lines()) {
            // Only warnings in the mirelo.catalogue category count; other messages and categories
            // are ignored.
            if (line.type == QtWarningMsg && line.category == QLatin1String("mirelo.catalogue"))
                texts << line.text;
        }
        return texts;
    }();
    if (logLine.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    } else {
        QCOMPARE(warnings.size(), 1);
        // startsWith is used because the parse warning goes on with detail after the fixed text.
        QVERIFY2(warnings.first().startsWith(logLine), qPrintable(warnings.first()));
    }
}

void TestRecommendation::refreshDrawsEveryCategory()
{
    m_server.setReply(topPlaylistPath, ScriptedReply::json(R"({"data":{"special_list":[]}})"));
    Recommendation recommendation;
    LogCapture log;
    // Each refresh logs the category it drew. With seven categories, the chance that 300 draws
    // miss one is about 7·(6/7)^300, which is negligible.
    for (int i = 0; i < 300; ++i)
        recommendation.refreshTopPlaylists();

    const QString prefix = QStringLiteral("刷新歌单，分类 ID: ");
    const QStringList lines = log.matching(prefix);
    QCOMPARE(lines.size(), 300);
    QSet<QString> drawn;
    for (const QString &line : lines)
        drawn.insert(line.mid(prefix.size()));
    const QStringList categories = Recommendation::refreshCategories();
    // The drawn set must equal refreshCategories exactly: no ID outside it and none left out.
    QCOMPARE(drawn, QSet<QString>(categories.begin(), categories.end()));
    QCOMPARE(categories, QStringList({ "0", "587", "583", "20", "577", "12", "35" }));

    // Only the last refresh is answered; it asks for six playlists of the drawn category.
    QSignalSpy changed(&recommendation, &Recommendation::topPlaylistsChanged);
    QVERIFY(changed.wait());
    const RecordedRequest last = m_server.requests(topPlaylistPath).last();
    // The refresh's query carries category_id after pagesize, and the key order is checked too.
    QCOMPARE(last.queryKeys(), QStringList({ "pagesize", "category_id" }));
    QCOMPARE(last.queryValue(QStringLiteral("pagesize")), QStringLiteral("6"));
    // The category sent is the one logged by the last of the 300 refreshes.
    QCOMPARE(last.queryValue(QStringLiteral("category_id")), lines.last().mid(prefix.size()));
    // One more refresh, answered: the replaced ones, sent before it, would
    // have been answered first.
    recommendation.refreshTopPlaylists();
    QVERIFY(changed.wait());
    // Exactly two signals: the 299 replaced refreshes and the one answered before produced no
    // others.
    QCOMPARE(changed.count(), 2);
}

void TestRecommendation::tracksKeptUntilReply()
{
    Recommendation recommendation;
    QCOMPARE(load(recommendation, List::Tracks,
                  ScriptedReply::json(R"({"data":{"songs":[{"hash":"OLD"}]}})"))
                 .size(),
             1);
    m_server.setReply(tracksPath,
                      ScriptedReply::json(R"({"data":{"songs":[{"hash":"NEW"}]}})", 200, 200));
    QSignalSpy changed(&recommendation, &Recommendation::playlistTracksChanged);
    // An id with a space and "&" checks that it is sent as one query value.
    recommendation.fetchPlaylistTracks(QStringLiteral("other & id"));
    // Fetching does not clear the tracks; the old list stays until the reply arrives.
    QCOMPARE(recommendation.playlistTracksQml().first().toMap().value("songhash"),
             QVariant(QStringLiteral("OLD")));
    QVERIFY(changed.wait());
    QCOMPARE(recommendation.playlistTracksQml().first().toMap().value("songhash"),
             QVariant(QStringLiteral("NEW")));
    // The server reads back "other & id" whole, so the "&" did not split the query.
    QCOMPARE(m_server.requests(tracksPath).last().queryValue(QStringLiteral("id")),
             QStringLiteral("other & id"));
}

QTEST_GUILESS_MAIN(TestRecommendation)
#include "tst_recommendation.moc"
