// Catalogue endpoints of the music service: reply shapes the player reads,
// paging, keywords searched as typed, and bad input.
#include "httpfetch.h"
#include "serviceprocess.h"

#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <QtTest>

using Query = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Query)

class TestServiceApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void replyShapes_data();
    void replyShapes();
    void searchPaging();
    void keywordSearchedAsTyped_data();
    void keywordSearchedAsTyped();
    void suggestionsMatchTitlesAndSingers();
    void featuredPlaylistsPerCategory();
    void playlistTrackPaging();
    void lyricFollowsSearch();
    void coversAreDistinctPictures();
    void badInput_data();
    void badInput();

private:
    // Every test request goes through here: the path and query are placed under the running
    // service's base URL, so the paths in this file leave out whatever prefix that URL already
    // carries.
    Fetched get(const QString &path, const Query &query = {})
    {
        return HttpFetch::get(HttpFetch::url(m_service.baseUrl(), path, query));
    }
    // Collects the song hashes of every search page for a keyword; the paging loop is explained at
    // the definition.
    QStringList allHashes(const QString &keyword);

    ServiceProcess m_service;
    QString m_hash; // a song with lyrics
    // The global_collection_id of the first featured playlist; the playlist-track rows and the
    // cover check read it.
    QString m_playlistId;
    // The lyric candidate's id for m_hash; together with m_accessKey it is all that /lyric needs.
    QString m_lyricId;
    QString m_accessKey;
};

void TestServiceApi::initTestCase()
{
    // If the service does not start, the whole run stops here with its error text, because every
    // later request would fail.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    const QJsonObject top = get(QStringLiteral("/top/song")).json();
    // The first entry of a six-item featured list is enough, since only its id is needed.
    m_playlistId = jsonAt(get(QStringLiteral("/top/playlist"), { { "pagesize", "6" } }).json(),
                          QStringLiteral("data.special_list.0.global_collection_id"))
                       .toString();
    QVERIFY(!m_playlistId.isEmpty());
    // The top songs are tried in order, and the loop stops at the first one whose lyric search
    // returns a candidate. Its hash, id and accesskey come from that one reply, so all three
    // members refer to the same song.
    for (const QJsonValue &song : top.value(QStringLiteral("data")).toArray()) {
        const QString hash = song.toObject().value(QStringLiteral("hash")).toString();
        const QJsonObject lyric = get(QStringLiteral("/search/lyric"), { { "hash", hash } }).json();
        if (!lyric.value(QStringLiteral("candidates")).toArray().isEmpty()) {
            m_hash = hash;
            m_lyricId = jsonAt(lyric, QStringLiteral("candidates.0.id")).toString();
            m_accessKey = jsonAt(lyric, QStringLiteral("candidates.0.accesskey")).toString();
            break;
        }
    }
    // Fails the run if none of the top songs has lyrics, because the song-url and lyric rows would
    // then query with an empty value.
    QVERIFY(!m_hash.isEmpty());
}

void TestServiceApi::cleanupTestCase()
{
    QVERIFY(m_service.stop());
}

// QtTest calls a data function after initTestCase, so the rows built here already see
// m_playlistId, m_hash, m_lyricId and m_accessKey.
void TestServiceApi::replyShapes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("query");
    // "field=type" with type string (not empty), text (maybe empty), number,
    // or "~part" for a string that contains part.
    QTest::addColumn<QStringList>("fields");

    QTest::addRow("hot search") << "/search/hot" << Query {}
                                << QStringList { "errcode=number",
                                                 "data.list.0.keywords.0.keyword=string" };
    // The suggestion family marks success with status=1 instead of errcode=0, which is why
    // replyShapes checks both markers.
    QTest::addRow("suggestions") << "/search/suggest" << Query { { "keywords", "晚" } }
                                 << QStringList { "status=number",
                                                  "data.0.RecordDatas.0.HintInfo=string" };
    QTest::addRow("search") << "/search"
                            << Query { { "keywords", "晚风" },
                                       { "page", "1" },
                                       { "pagesize", "20" } }
                            << QStringList { "errcode=number",
                                             "data.total=number",
                                             "data.info.0.songname=string",
                                             "data.info.0.singername=string",
                                             "data.info.0.album_name=string",
                                             "data.info.0.hash=string",
                                             "data.info.0.duration=number",
                                             "data.info.0.trans_param.union_cover=~{size}" };
    QTest::addRow("top songs") << "/top/song" << Query {}
                               << QStringList { "data.0.hash=string",
                                                "data.0.songname=string",
                                                "data.0.album_name=string",
                                                "data.0.authors.0.author_name=string",
                                                "data.0.timelength_128=number",
                                                "data.0.trans_param.union_cover=~{size}" };
    QTest::addRow("featured playlists")
        << "/top/playlist" << Query { { "pagesize", "6" } }
        << QStringList { "data.special_list.0.specialname=string",
                         "data.special_list.0.imgurl=~{size}",
                         "data.special_list.0.intro=string",
                         "data.special_list.0.play_count=number",
                         "data.special_list.0.global_collection_id=string",
                         "data.special_list.0.specialid=number",
                         "data.special_list.0.tags.0.tag_name=string" };
    // The name must hold " - ", the separator between the singer and title parts of a playlist
    // track name.
    QTest::addRow("playlist tracks")
        << "/playlist/track/all" << Query { { "id", m_playlistId }, { "pagesize", "50" } }
        << QStringList { "data.songs.0.hash=string",
                         "data.songs.0.name=~ - ",
                         "data.songs.0.timelen=number",
                         "data.songs.0.cover=~{size}",
                         "data.songs.0.singerinfo.0.name=string",
                         "data.songs.0.albuminfo.name=string",
                         "data.songs.0.trans_param.union_cover=~{size}" };
    // The stream link must point at the service's own /api/stream/ path, which the stream tests
    // fetch directly.
    QTest::addRow("song url") << "/song/url" << Query { { "hash", m_hash } }
                              << QStringList { "url.0=~/api/stream/" };
    QTest::addRow("lyric search") << "/search/lyric" << Query { { "hash", m_hash } }
                                  << QStringList { "candidates.0.id=string",
                                                   "candidates.0.accesskey=string" };
    // With decode=true the reply carries the lyric as plain text in decodeContent; the "[ti:"
    // check needs that text to start with the KRC title header.
    QTest::addRow("lyric") << "/lyric"
                           << Query { { "id", m_lyricId },
                                      { "accesskey", m_accessKey },
                                      { "fmt", "krc" },
                                      { "decode", "true" } }
                           << QStringList { "decodeContent=~[ti:" };
    // The version sent is the one the service offers by default, so no update is on offer. The
    // download fields are then only required to be strings, because they may be empty (see
    // updateOfferBothWays).
    QTest::addRow("update check") << "/app/checkupdate"
                                  << Query { { "platform", "windows" },
                                             { "current_version", "0.5.6" } }
                                  << QStringList { "data.latest_version=~0.5.6",
                                                   "data.download_url=text",
                                                   "data.release_notes=text", "data.md5=text" };
}

// Each field spec is resolved with jsonAt against the reply root and checked by its type word. A
// type word it does not know checks nothing.
void TestServiceApi::replyShapes()
{
    QFETCH(QString, path);
    QFETCH(Query, query);
    QFETCH(QStringList, fields);
    const Fetched reply = get(path, query);
    QCOMPARE(reply.status, 200);
    const QJsonObject root = reply.json();
    // Catches replies that are not a JSON object at all, and prints the raw body so the failure
    // can be read.
    QVERIFY2(!root.isEmpty(), reply.body.constData());
    for (const QString &field : fields) {
        // The spec is split at its first '=' only. For example "data.songs.0.name=~ - " gives the
        // path "data.songs.0.name" and the type "~ - ", which must then contain " - ".
        const QString at = field.section(QLatin1Char('='), 0, 0);
        const QString type = field.section(QLatin1Char('='), 1);
        const QJsonValue v = jsonAt(root, at);
        if (type.startsWith(QLatin1Char('~')))
            QVERIFY2(v.isString() && v.toString().contains(type.mid(1)), qPrintable(field));
        else if (type == QLatin1String("string"))
            QVERIFY2(v.isString() && !v.toString().isEmpty(), qPrintable(field));
        else if (type == QLatin1String("text"))
            QVERIFY2(v.isString(), qPrintable(field));
        else if (type == QLatin1String("number"))
            QVERIFY2(v.isDouble(), qPrintable(field));
    }
    // Every family reads its own success marker.
    if (root.contains(QStringLiteral("errcode")))
        QCOMPARE(root.value(QStringLiteral("errcode")).toInt(), 0);
    // A reply that carries both markers must satisfy both.
    if (root.contains(QStringLiteral("status")))
        QCOMPARE(root.value(QStringLiteral("status")).toInt(), 1);
}

// Walks /search pages 1 to 9 with the service's default page size and keeps the hashes in reply
// order. It stops at the first empty page, so at most nine pages are read; a song without a hash
// adds an empty string.
QStringList TestServiceApi::allHashes(const QString &keyword)
{
    QStringList out;
    for (int page = 1; page < 10; ++page) {
        const QJsonArray info
            = jsonAt(get(QStringLiteral("/search"),
                         { { "keywords", keyword }, { "page", QString::number(page) } })
                         .json(),
                     QStringLiteral("data.info"))
                  .toArray();
        if (info.isEmpty())
            break;
        for (const QJsonValue &v : info)
            out.append(v.toObject().value(QStringLiteral("hash")).toString());
    }
    return out;
}

// Three songs on each of fifteen albums give 45 hits, and at 20 a page that splits as 20, 20, 5
// and then an empty fourth page.
void TestServiceApi::searchPaging()
{
    // Fifteen albums of three songs are named "...集".
    QList<int> sizes;
    QSet<QString> hashes;
    for (int page = 1; page <= 4; ++page) {
        const QJsonObject root
            = get(QStringLiteral("/search"),
                  { { "keywords", "集" }, { "page", QString::number(page) }, { "pagesize", "20" } })
                  .json();
        // The total must stay 45 on every page, including the page past the end.
        QCOMPARE(jsonAt(root, QStringLiteral("data.total")).toInt(), 45);
        const QJsonArray info = jsonAt(root, QStringLiteral("data.info")).toArray();
        sizes.append(int(info.size()));
        for (const QJsonValue &v : info) {
            QVERIFY(v.toObject()
                        .value(QStringLiteral("album_name"))
                        .toString()
                        .contains(QStringLiteral("集")));
            hashes.insert(v.toObject().value(QStringLiteral("hash")).toString());
        }
    }
    QCOMPARE(sizes, (QList<int> { 20, 20, 5, 0 }));
    // The 45 distinct hashes show that no song repeats across pages and none is skipped.
    QCOMPARE(hashes.size(), 45);

    // A smaller page size cuts the same list the same way.
    const QJsonObject small = get(QStringLiteral("/search"),
                                  { { "keywords", "集" }, { "page", "5" }, { "pagesize", "10" } })
                                  .json();
    // At 10 a page, page 5 covers hits 41 to 50 of 45, which leaves 5.
    QCOMPARE(jsonAt(small, QStringLiteral("data.info")).toArray().size(), 5);
}

// Each keyword in the first group holds a character that has meaning in a query string (&, =, #,
// +, %). The keyword must reach the search as literal text, and since no title holds it, no hits
// are expected.
void TestServiceApi::keywordSearchedAsTyped_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("expectHits");
    QTest::addRow("ampersand") << "a&b=c" << false;
    QTest::addRow("hash") << "C#" << false;
    QTest::addRow("plus") << "1+1" << false;
    QTest::addRow("percent") << "100%" << false;
    QTest::addRow("percent escape") << "%41" << false;
    QTest::addRow("chinese") << "晚风" << true;
    QTest::addRow("singer") << "苏晚舟" << true;
    // The keyword is split at spaces, and every part must appear in each hit.
    QTest::addRow("two terms") << "林栖 晚风" << true;
    // Blanks only still count as a keyword: the reply is errcode 0 with no hits. An empty keyword,
    // by contrast, is a failure reply in badInput.
    QTest::addRow("blanks only") << "   " << false;
}

void TestServiceApi::keywordSearchedAsTyped()
{
    QFETCH(QString, keyword);
    QFETCH(bool, expectHits);
    const QJsonObject root = get(QStringLiteral("/search"),
                                 { { "keywords", keyword }, { "page", "1" }, { "pagesize", "20" } })
                                 .json();
    QCOMPARE(root.value(QStringLiteral("errcode")).toInt(), 0);
    // The keyword echoed by the service must equal the one sent, which shows the URL encoding did
    // not change it on the way.
    QCOMPARE(jsonAt(root, QStringLiteral("data.keyword")).toString(), keyword);
    const QJsonArray info = jsonAt(root, QStringLiteral("data.info")).toArray();
    QCOMPARE(!info.isEmpty(), expectHits);
    // SkipEmptyParts drops the parts between repeated spaces, and leaves "   " with no terms at
    // all; an empty term would match every text.
    const QStringList terms = keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QJsonValue &v : info) {
        const QJsonObject s = v.toObject();
        // A term passes if it appears in the song name, the singer or the album, all joined into
        // one string.
        const QString text = s.value(QStringLiteral("songname")).toString()
            + s.value(QStringLiteral("singername")).toString()
            + s.value(QStringLiteral("album_name")).toString();
        for (const QString &t : terms)
            QVERIFY2(text.contains(t), qPrintable(text));
    }
}

void TestServiceApi::suggestionsMatchTitlesAndSingers()
{
    const QJsonObject root
        = get(QStringLiteral("/search/suggest"), { { "keywords", "晚" } }).json();
    // Suggestions use the status=1 success marker.
    QCOMPARE(root.value(QStringLiteral("status")).toInt(), 1);
    QStringList hints;
    for (const QJsonValue &v : jsonAt(root, QStringLiteral("data.0.RecordDatas")).toArray())
        hints.append(v.toObject().value(QStringLiteral("HintInfo")).toString());
    QVERIFY(hints.contains(QStringLiteral("晚风信笺"))); // a title
    QVERIFY(hints.contains(QStringLiteral("苏晚舟"))); // a singer
    // At most ten hints come back, and each one must contain the typed character.
    QVERIFY(hints.size() <= 10);
    for (const QString &h : hints)
        QVERIFY(h.contains(QStringLiteral("晚")));
}

void TestServiceApi::featuredPlaylistsPerCategory()
{
    QSet<QString> all;
    // Each of the seven category ids must return exactly six playlists.
    for (const char *category : { "0", "587", "583", "20", "577", "12", "35" }) {
        const QJsonObject root = get(QStringLiteral("/top/playlist"),
                                     { { "pagesize", "6" }, { "category_id", category } })
                                     .json();
        const QJsonArray list = jsonAt(root, QStringLiteral("data.special_list")).toArray();
        QVERIFY2(list.size() == 6, category);
        for (const QJsonValue &v : list)
            all.insert(v.toObject().value(QStringLiteral("global_collection_id")).toString());
    }
    // The union over all categories must hold at least 12 distinct ids, so the categories are not
    // all the same six lists.
    QVERIFY(all.size() >= 12);
    const QJsonObject everything
        = get(QStringLiteral("/top/playlist"), { { "pagesize", "100" } }).json();
    // A large page size must not cap the list below those 12.
    QVERIFY(jsonAt(everything, QStringLiteral("data.special_list")).toArray().size() >= 12);
}

void TestServiceApi::playlistTrackPaging()
{
    const QJsonObject whole = get(QStringLiteral("/playlist/track/all"),
                                  { { "id", m_playlistId }, { "pagesize", "50" } })
                                  .json();
    const int count = jsonAt(whole, QStringLiteral("data.count")).toInt();
    QVERIFY(count >= 12);
    // At page size 50 the whole playlist must arrive in one page, so count never exceeds 50 here.
    QCOMPARE(jsonAt(whole, QStringLiteral("data.songs")).toArray().size(), count);
    const QJsonObject second
        = get(QStringLiteral("/playlist/track/all"),
              { { "id", m_playlistId }, { "page", "2" }, { "pagesize", "10" } })
              .json();
    // Page 2 of size 10 holds items 10 to 19. With 12 tracks that is min(10, 12 - 10) = 2 songs.
    QCOMPARE(jsonAt(second, QStringLiteral("data.songs")).toArray().size(),
             std::min(10, count - 10));
    // The first song of page 2 must be item 10 of the whole list, so pages count from 1 and cut
    // the same order.
    QCOMPARE(jsonAt(second, QStringLiteral("data.songs.0.hash")),
             jsonAt(whole, QStringLiteral("data.songs.10.hash")));
}

// Without decode=true the lyric comes only as Base64 in "content"; decoding it here must give the
// same KRC text, with the "[ti:" header and "<offset,duration,0>" word tags.
void TestServiceApi::lyricFollowsSearch()
{
    const QJsonObject plain
        = get(QStringLiteral("/lyric"),
              { { "id", m_lyricId }, { "accesskey", m_accessKey }, { "fmt", "krc" } })
              .json();
    QVERIFY(!plain.contains(QStringLiteral("decodeContent"))); // only when asked to decode
    const QString decoded = QString::fromUtf8(
        QByteArray::fromBase64(plain.value(QStringLiteral("content")).toString().toLatin1()));
    QVERIFY(decoded.contains(QStringLiteral("[ti:")));
    QVERIFY(decoded.contains(QStringLiteral(",0>")));
}

void TestServiceApi::coversAreDistinctPictures()
{
    const QJsonArray songs
        = get(QStringLiteral("/top/song")).json().value(QStringLiteral("data")).toArray();
    QSet<QByteArray> pictures;
    for (int i = 0; i < 6; ++i) {
        QString cover
            = jsonAt(songs, QStringLiteral("%1.trans_param.union_cover").arg(i)).toString();
        // "{size}" in a cover URL is a placeholder for the edge length in pixels; 80 must give an
        // 80×80 JPEG.
        cover.replace(QStringLiteral("{size}"), QStringLiteral("80"));
        const Fetched f = HttpFetch::get(QUrl(cover));
        QCOMPARE(f.header("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(QImage::fromData(f.body).size(), QSize(80, 80));
        pictures.insert(f.body);
    }
    // Six different byte contents mean each top song has its own picture.
    QCOMPARE(pictures.size(), 6);
    // The playlist cover URL is built by hand from the id, with the size 400 in the file name.
    const QString playlistCover
        = QString(m_service.baseUrl() + "/image/playlist/" + m_playlistId + "/400.jpg");
    QCOMPARE(QImage::fromData(HttpFetch::get(QUrl(playlistCover)).body).size(), QSize(400, 400));
}

// failureForm true means the reply must be HTTP 200 carrying the service's failure JSON; false
// means only the HTTP status is checked.
void TestServiceApi::badInput_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<bool>("failureForm");

    QTest::addRow("unknown api path") << QByteArray("GET") << "/api/nothing/here" << 404 << false;
    QTest::addRow("outside api") << QByteArray("GET") << "/search?keywords=a" << 404 << false;
    QTest::addRow("endpoint with a tail")
        << QByteArray("GET") << "/api/search/hot/more" << 404 << false;
    // An endpoint answers only its own method: POST to search and GET to login both give 405.
    QTest::addRow("wrong method") << QByteArray("POST") << "/api/search?keywords=a" << 405 << false;
    QTest::addRow("account by GET")
        << QByteArray("GET") << "/api/login?username=a&password=b" << 405 << false;
    QTest::addRow("search without keyword")
        << QByteArray("GET") << "/api/search?page=1" << 200 << true;
    QTest::addRow("search empty keyword")
        << QByteArray("GET") << "/api/search?keywords=" << 200 << true;
    QTest::addRow("page not a number")
        << QByteArray("GET") << "/api/search?keywords=a&page=abc" << 200 << true;
    QTest::addRow("page zero") << QByteArray("GET") << "/api/search?keywords=a&page=0" << 200
                               << true;
    QTest::addRow("negative page size")
        << QByteArray("GET") << "/api/search?keywords=a&pagesize=-5" << 200 << true;
    QTest::addRow("suggest without keyword")
        << QByteArray("GET") << "/api/search/suggest" << 200 << true;
    QTest::addRow("bad category") << QByteArray("GET") << "/api/top/playlist?category_id=x" << 200
                                  << true;
    QTest::addRow("tracks without id")
        << QByteArray("GET") << "/api/playlist/track/all?pagesize=50" << 200 << true;
    QTest::addRow("tracks of unknown list")
        << QByteArray("GET") << "/api/playlist/track/all?id=nope" << 200 << true;
    QTest::addRow("song url without hash") << QByteArray("GET") << "/api/song/url" << 200 << true;
    QTest::addRow("song url unknown hash")
        << QByteArray("GET") << "/api/song/url?hash=0123" << 200 << true;
    QTest::addRow("lyric search without hash")
        << QByteArray("GET") << "/api/search/lyric" << 200 << true;
    QTest::addRow("lyric without key")
        << QByteArray("GET") << "/api/lyric?id=1&fmt=krc" << 200 << true;
    QTest::addRow("lyric wrong key")
        << QByteArray("GET") << "/api/lyric?id=41000037&accesskey=00&fmt=krc" << 200 << true;
    QTest::addRow("update check without version")
        << QByteArray("GET") << "/api/app/checkupdate?platform=windows" << 200 << true;
    QTest::addRow("unknown stream") << QByteArray("GET") << "/api/stream/0123.mp3" << 404 << false;
    // 9000 is not a cover size the service serves, so the image path gives 404.
    QTest::addRow("huge cover") << QByteArray("GET") << "/api/image/song/0123/9000.jpg" << 404
                                << false;
    QTest::addRow("download without update")
        << QByteArray("GET") << "/api/app/download/x.exe" << 404 << false;
    // %E6%99 is a cut-off UTF-8 sequence and %zz is not an escape at all; the service must answer
    // with a failure reply instead of breaking.
    QTest::addRow("broken escape")
        << QByteArray("GET") << "/api/search?keywords=%E6%99&page=%zz" << 200 << true;
}

void TestServiceApi::badInput()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, httpStatus);
    QFETCH(bool, failureForm);
    // rootUrl is used instead of baseUrl, so each row spells out its full path and can also reach
    // paths outside /api. TolerantMode keeps broken escapes such as %zz as they are typed.
    const QUrl url(m_service.rootUrl() + path, QUrl::TolerantMode);
    const Fetched reply = method == "POST" ? HttpFetch::post(url) : HttpFetch::get(url);
    QCOMPARE(reply.status, httpStatus);
    if (failureForm) {
        const QJsonObject root = reply.json();
        // A failure reply must carry all four markers, so a client checking any one family's
        // marker sees the failure. A missing key reads as 0, which fails the errcode and
        // error_code checks.
        QVERIFY2(root.value(QStringLiteral("status")).toInt() != 1, reply.body.constData());
        QVERIFY(root.value(QStringLiteral("errcode")).toInt() != 0);
        QVERIFY(root.value(QStringLiteral("error_code")).toInt() != 0);
        QVERIFY(!root.value(QStringLiteral("message")).toString().isEmpty());
    }
    // The service is still there.
    QCOMPARE(get(QStringLiteral("/search/hot")).status, 200);
}

// Generates main(), which creates the application object and runs every private slot in
// declaration order.
QTEST_MAIN(TestServiceApi)
#include "tst_serviceapi.moc"
