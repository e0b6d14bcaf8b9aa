/*
 * Tests where LyricLookup gets a lyric for a queued song: the queue's own record first, then the
 * JSON cache file, then two requests to a ScriptedLyricServer (search by hash for an id and
 * accesskey, then the content by id). init() builds a fresh cache folder, a server, a network
 * manager, a parser, a queue holding songs A and B, and a lookup whose store callback writes into
 * that queue. The tests cover each entry point, the listen-together path, replies that arrive
 * after the current song or the queue changed, malformed service replies, and hashes that cannot
 * be file names.
 */
#include "core/servicesettings.h"
#include "lyrics/lyriccache.h"
#include "lyrics/lyricfetcher.h"
#include "lyrics/lyriclookup.h"
#include "lyrics/lyricparser.h"
#include "platform/cachedirectory.h"
#include "player/playqueue.h"
#include "scriptedlyricserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// One-line lyrics whose first parsed line is the two characters joined, which is the text
// firstLineText is compared against.
const QString krcA = QStringLiteral("[0,1000]<0,500,0>晴<500,500,0>天");
const QString krcB = QStringLiteral("[0,1000]<0,500,0>稻<500,500,0>香");
const QString hashA = QStringLiteral("AAAA1111");
const QString hashB = QStringLiteral("BBBB2222");

// Only the hash and title are set and the lyric is empty, so every lookup starts with no stored
// lyric.
SongInfo song(const QString &hash)
{
    SongInfo s;
    s.songhash = hash;
    s.title = hash;
    return s;
}

// Gives an empty string when the parser holds no lines, so checks after a failure need no separate
// size test.
QString firstLineText(const LyricParser &parser)
{
    return parser.lines().isEmpty() ? QString() : parser.lines().first().text;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestLyricLookup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<ScriptedLyricServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<LyricParser> m_parser;
    // Uses m_network and m_parser, and reaches m_queue through its store callback, so cleanup()
    // resets it first.
    std::unique_ptr<LyricLookup> m_lookup;
    std::unique_ptr<PlayQueue> m_queue;

    // Reads the active list again on each call, so checks made after a lookup see what the store
    // callback wrote.
    const SongInfo &at(int row) const { return m_queue->active().at(row); }

    // Waits until count replies have been handled.
    bool waitForReplies(QSignalSpy &finished, int count)
    {
        // Counts finished signals and gives up after five seconds, returning false so the caller's
        // QVERIFY fails.
        return QTest::qWaitFor([&] { return finished.count() >= count; }, 5000);
    }

    // Requests go out during the call that sends them; one that went out is
    // unfinished until the event loop brings its reply.
    bool requestUnderWay() const
    {
        // QNetworkAccessManager parents the replies it creates, so its children are the requests
        // this test sent.
        const auto replies = m_network->findChildren<QNetworkReply *>();
        return std::any_of(replies.begin(), replies.end(),
                           [](const QNetworkReply *reply) { return !reply->isFinished(); });
    }

private slots:
    void init()
    {
        m_cache = TestSupport::useFreshCacheDir();
        m_server = std::make_unique<ScriptedLyricServer>();
        // Set before ServiceSettings::reload() so that requests reach this test's server, whose
        // port changes with every init().
        qputenv("MIRELO_SERVICE_BASE", m_server->base().toUtf8());
        ServiceSettings::reload();
        m_network = std::make_unique<QNetworkAccessManager>();
        m_parser = std::make_unique<LyricParser>();
        m_queue = std::make_unique<PlayQueue>();
        m_queue->add(song(hashA));
        m_queue->add(song(hashB));
        // The lookup stores a lyric through this callback, which writes it onto the queue records
        // with that songhash and returns the queue's answer.
        m_lookup = std::make_unique<LyricLookup>(
            m_network.get(), m_parser.get(), [this](const QString &songhash, const QString &lyric) {
                return m_queue->setLyric(songhash, lyric);
            });
    }

    void cleanup()
    {
        // The lookup goes before the queue and network it uses, and the network before the server
        // it talks to.
        m_lookup.reset();
        m_queue.reset();
        m_network.reset();
        m_server.reset();
    }

    void recordComesFirst()
    {
        // The record holds A's lyric and the cache file holds B's; 晴天 on screen shows the record
        // wins, with no request made.
        m_queue->setLyric(hashA, krcA);
        writeFile(LyricCache::filePath(hashA),
                  QJsonDocument(QJsonObject { { "lyric", krcB } }).toJson());
        QTest::ignoreMessage(QtDebugMsg, "已有歌词");
        m_lookup->lookup(at(0), LyricLookup::Entry::PlayByIndex);
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        QVERIFY(!requestUnderWay());
        QVERIFY(m_server->requests().isEmpty());
    }

    void cacheFileComesSecond()
    {
        CacheDirectory::ensure();
        // The file's songhash names another song, yet its lyric is used and copied into A's
        // record, so the file name alone ties it to A.
        writeFile(
            LyricCache::filePath(hashA),
            QJsonDocument(QJsonObject { { "songhash", "other" }, { "lyric", krcA } }).toJson());
        QTest::ignoreMessage(QtDebugMsg, "从本地缓存加载歌词");
        m_lookup->lookup(at(0), LyricLookup::Entry::PlayByHash);
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        QCOMPARE(at(0).lyric, krcA);
        QVERIFY(!requestUnderWay());
        QVERIFY(m_server->requests().isEmpty());
    }

    void unusableCacheFileAsksTheService_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each of these contents falls through to the service, and the service reply then
        // overwrites the file.
        QTest::addRow("empty lyric") << QByteArray(R"({"songhash":"AAAA1111","lyric":""})");
        QTest::addRow("lyric not a string") << QByteArray(R"({"lyric":5})");
        QTest::addRow("array") << QByteArray(R"(["lyric"])");
        QTest::addRow("garbage") << QByteArray("\x01\x02not json");
    }

    void unusableCacheFileAsksTheService()
    {
        QFETCH(QByteArray, content);
        CacheDirectory::ensure();
        writeFile(LyricCache::filePath(hashA), content);
        m_server->serveLyric(hashA, krcA);
        m_lookup->lookup(at(0), LyricLookup::Entry::LoadPaused);
        QTRY_COMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        QCOMPARE(LyricCache::load(hashA), krcA);
    }

    void serviceInTwoSteps()
    {
        m_server->serveLyric(hashA, krcA);
        QSignalSpy parsed(m_parser.get(), &LyricParser::parselyricsuc);
        m_lookup->lookup(at(0), LyricLookup::Entry::PlayByIndex);
        QTRY_COMPARE(parsed.count(), 1);

        // The search comes before the content request, and the fetcher adds fmt=krc and
        // decode=true to the id and accesskey it got.
        QCOMPARE(m_server->requests(),
                 (QStringList { "/api/search/lyric?hash=AAAA1111",
                                "/api/lyric?id=id-AAAA1111&accesskey=key&fmt=krc&decode=true" }));
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        QCOMPARE(at(0).lyric, krcA);

        QFile file(CacheDirectory::filePath(QStringLiteral("lyrics_AAAA1111.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The cache file is written as compact JSON, so it holds no newline.
        QVERIFY(!content.contains('\n')); // compact
        const QJsonObject object = QJsonDocument::fromJson(content).object();
        QCOMPARE(object.value("songhash").toString(), hashA);
        QCOMPARE(object.value("lyric").toString(), krcA);
    }

    // What each way of making a song current does with a fetched lyric and a failure.
    void entryPoints_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<bool>("logsFailure");
        // stores means both the queue record and the cache file are written; logsFailure means the
        // extra lookup-failure warning is logged. Restore shows the lyric but keeps it nowhere.
        QTest::addRow("loadSongPaused") << int(LyricLookup::Entry::LoadPaused) << true << false;
        QTest::addRow("playSongbyindex") << int(LyricLookup::Entry::PlayByIndex) << true << true;
        QTest::addRow("playSongbyhasg") << int(LyricLookup::Entry::PlayByHash) << true << true;
        QTest::addRow("restoreLastPlayback") << int(LyricLookup::Entry::Restore) << false << false;
    }

    void entryPoints()
    {
        QFETCH(int, entry);
        QFETCH(bool, stores);
        QFETCH(bool, logsFailure);
        const auto how = LyricLookup::Entry(entry);

        m_server->serveLyric(hashB, krcB);
        m_lookup->lookup(at(1), how);
        QTRY_COMPARE(firstLineText(*m_parser), QStringLiteral("稻香"));
        QCOMPARE(at(1).lyric, stores ? krcB : QString());
        QCOMPARE(QFile::exists(LyricCache::filePath(hashB)), stores);

        // Song A is unknown to the service: 404 on the search.
        QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^歌词信息请求失败:"));
        if (logsFailure)
            QTest::ignoreMessage(QtWarningMsg, "获取lyric失败");
        // Any warning not declared above fails the test, so each row pins down exactly which
        // failures are logged.
        QTest::failOnWarning(QRegularExpression(".*"));
        m_lookup->lookup(at(0), how);
        QVERIFY(waitForReplies(finished, 1));
        // A's lookup clears the parser when it starts, so B's lines are not left under A when A
        // fails.
        QVERIFY(m_parser->lines().isEmpty()); // B's lines are not shown under A
        QVERIFY(at(0).lyric.isEmpty());
    }

    void togetherParsesOnly()
    {
        m_server->serveLyric(hashA, krcA);
        m_queue->setLyric(hashB, krcB);
        m_lookup->lookup(at(1), LyricLookup::Entry::PlayByIndex);
        // krcA has 30 characters (8 + 9 + 1 + 11 + 1), so the expected message ends in 30.
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable("一起听模式 - 歌词获取成功，长度: " + QString::number(krcA.size())));
        m_lookup->lookupTogether(hashA);
        // The lines are cleared during the call itself, before any reply arrives.
        QCOMPARE(m_parser->lines().size(), 0); // cleared while asking
        QTRY_COMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        // The listen-together path only parses: neither the queue record nor the cache file is
        // written.
        QVERIFY(at(0).lyric.isEmpty());
        QVERIFY(!QFile::exists(LyricCache::filePath(hashA)));

        QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^歌词信息请求失败:"));
        QTest::ignoreMessage(QtWarningMsg, "一起听模式 - 获取歌词失败");
        // No reply is scripted for this hash, so the search gets a 404.
        m_lookup->lookupTogether(QStringLiteral("unknown"));
        QVERIFY(waitForReplies(finished, 1));
        QVERIFY(m_parser->lines().isEmpty());
    }

    void sameSongAgainKeepsItsLines()
    {
        m_server->serveLyric(hashA, krcA);
        m_lookup->lookupTogether(hashA);
        QTRY_COMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        QSignalSpy parsed(m_parser.get(), &LyricParser::parselyricsuc);
        // A repeat of the same hash does not clear the shown lines while it asks, and its reply is
        // parsed once more.
        m_lookup->lookupTogether(hashA); // the room announces the same song again
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        QTRY_COMPARE(parsed.count(), 1);
    }

    void lateReplyForAnEarlierSong()
    {
        m_server->serveLyric(hashA, krcA);
        QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
        m_lookup->lookup(at(0), LyricLookup::Entry::PlayByIndex); // A asked from the service
        m_queue->setLyric(hashB, krcB);
        // B's record is used at once, so B sends no request and its lines show before A's reply
        // arrives.
        m_lookup->lookup(at(1), LyricLookup::Entry::PlayByIndex); // B current before A answers
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("稻香"));

        // The two replies are A's search and A's content.
        QVERIFY(waitForReplies(finished, 2));
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("稻香"));
        // A's lyric is still worth keeping for A.
        QCOMPARE(at(0).lyric, krcA);
        QCOMPARE(LyricCache::load(hashA), krcA);
    }

    // The lyric lands on the records that hold its song when it arrives, or nowhere.
    void lateReplyAfterTheListChanged_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("stored");
        // 0 removes row 0, so B moves up; 1 removes B; 2 empties the queue; 3 enters a room whose
        // list holds another song and B.
        QTest::addRow("moved to another row") << 0 << true;
        QTest::addRow("removed") << 1 << false;
        QTest::addRow("queue emptied") << 2 << false;
        QTest::addRow("in the room's queue too") << 3 << true;
    }

    void lateReplyAfterTheListChanged()
    {
        QFETCH(int, change);
        QFETCH(bool, stored);
        m_server->serveLyric(hashB, krcB);
        QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
        m_lookup->lookup(at(1), LyricLookup::Entry::PlayByHash);
        if (change == 0) {
            m_queue->remove(0);
        } else if (change == 1) {
            m_queue->remove(1);
        } else if (change == 2) {
            m_queue->clear();
        } else {
            m_queue->enterRoom();
            m_queue->replaceRoom({ song(QStringLiteral("CCCC")), song(hashB) });
        }

        // B's search and content replies, which come after the change above.
        QVERIFY(waitForReplies(finished, 2));
        QCOMPARE(firstLineText(*m_parser), QStringLiteral("稻香")); // still the wanted song
        // Every record in the user and room lists is checked: only those holding B get its lyric,
        // and only when B is still present.
        for (const SongInfo &s : m_queue->user() + m_queue->room())
            QCOMPARE(s.lyric, stored && s.songhash == hashB ? krcB : QString());
        QCOMPARE(QFile::exists(LyricCache::filePath(hashB)), stored);
    }

    void badServiceReplies_data()
    {
        QTest::addColumn<QByteArray>("search");
        QTest::addColumn<int>("searchStatus");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("contentStatus");
        // requests is 1 when the search yields no usable id and accesskey, and 2 when the content
        // is asked for.
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("received");

        const QByteArray good = R"({"candidates":[{"id":"7","accesskey":"k"}]})";
        const QByteArray lyric = R"({"decodeContent":"[0,1]<0,1,0>词"})";
        // Logged together when the first candidate has no string id or no non-empty accesskey.
        const QStringList twoWarnings { "^未找到有效的id或accesskey$", "^解析歌词信息失败$" };
        // empty means the callback ran once with an empty text; none means it never ran.
        const QStringList empty { QString() };
        const QStringList none;

        QTest::addRow("search fails") << QByteArray("{}") << 500 << lyric << 200 << 1
                                      << QStringList { "^歌词信息请求失败:" } << empty;
        QTest::addRow("search not an object") << QByteArray("[1,2]") << 200 << lyric << 200 << 1
                                              << QStringList { "^返回数据不是JSON对象$" } << empty;
        // An empty or missing candidate list ends quietly, with no warning and no callback.
        QTest::addRow("no candidates")
            << QByteArray(R"({"candidates":[]})") << 200 << lyric << 200 << 1 << none << none;
        QTest::addRow("candidates missing")
            << QByteArray(R"({"x":1})") << 200 << lyric << 200 << 1 << none << none;
        QTest::addRow("first candidate not an object")
            << QByteArray(R"({"candidates":["7",{"id":"7","accesskey":"k"}]})") << 200 << lyric
            << 200 << 1 << none << none;
        QTest::addRow("id is a number")
            << QByteArray(R"({"candidates":[{"id":7,"accesskey":"k"}]})") << 200 << lyric << 200
            << 1 << twoWarnings << empty;
        QTest::addRow("accesskey missing") << QByteArray(R"({"candidates":[{"id":"7"}]})") << 200
                                           << lyric << 200 << 1 << twoWarnings << empty;
        // The second candidate is valid, yet only one request is made, so only the first candidate
        // is tried.
        QTest::addRow("first candidate only") << QByteArray(
            R"({"candidates":[{"id":"7","accesskey":""},{"id":"7","accesskey":"k"}]})")
                                              << 200 << lyric << 200 << 1 << twoWarnings << empty;
        QTest::addRow("content fails")
            << good << 200 << lyric << 404 << 2 << QStringList { "^歌词内容请求失败:" } << empty;
        QTest::addRow("content not JSON")
            << good << 200 << QByteArray("[0,1]<0,1,0>词") << 200 << 2
            << QStringList { "^歌词内容返回数据不是JSON对象$" } << empty;
        // A content reply without a string decodeContent gives the callback an empty text and logs
        // no warning.
        QTest::addRow("decodeContent missing")
            << good << 200 << QByteArray(R"({"content":"x"})") << 200 << 2 << none << empty;
        QTest::addRow("decodeContent not a string")
            << good << 200 << QByteArray(R"({"decodeContent":1})") << 200 << 2 << none << empty;
        QTest::addRow("success") << good << 200 << lyric << 200 << 2 << none
                                 << QStringList { "[0,1]<0,1,0>词" };
    }

    void badServiceReplies()
    {
        QFETCH(QByteArray, search);
        QFETCH(int, searchStatus);
        QFETCH(QByteArray, content);
        QFETCH(int, contentStatus);
        QFETCH(int, requests);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, received);

        m_server->setSearchReply(hashA, search, searchStatus);
        // Keyed by "7" to match the id of the good candidate.
        m_server->setContentReply(QStringLiteral("7"), content, contentStatus);
        for (const QString &warning : warnings)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QTest::failOnWarning(QRegularExpression(".*"));

        // The fetcher is driven directly, without the parser, the queue or the cache.
        LyricFetcher fetcher(m_network.get());
        QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
        QStringList got;
        fetcher.fetchLyricInfo(hashA, [&got](const QString &text) { got << text; });
        QVERIFY(waitForReplies(finished, requests));
        QVERIFY(!requestUnderWay());

        QCOMPARE(m_server->requests().size(), requests);
        QCOMPARE(got, received);
    }

    void hashWithPathCharacters()
    {
        // Dot-dot, a drive-like colon, a backslash or an empty hash give no cache path at all.
        QVERIFY(LyricCache::filePath(QStringLiteral("..")).isEmpty());
        QVERIFY(LyricCache::filePath(QStringLiteral("C:x")).isEmpty());
        QVERIFY(LyricCache::filePath(QStringLiteral("a\\b")).isEmpty());
        QVERIFY(LyricCache::filePath(QString()).isEmpty());
        QCOMPARE(LyricCache::filePath(hashA),
                 CacheDirectory::path() + QStringLiteral("/lyrics_AAAA1111.json"));

        // With a folder "lyrics_" present, this name would climb out of the cache.
        const QString evil = QStringLiteral("/../../outside&x=1");
        QVERIFY(QDir(CacheDirectory::path()).mkpath(QStringLiteral("lyrics_")));
        // For example, CACHE/lyrics_/../../outside&x=1.json cleans to the parent of CACHE plus
        // outside&x=1.json, outside the cache.
        const QString escaped
            = QDir::cleanPath(CacheDirectory::path() + QStringLiteral("/lyrics_") + evil + ".json");
        QVERIFY(!escaped.startsWith(CacheDirectory::path()));

        m_queue->clear();
        m_queue->add(song(evil));
        m_server->serveLyric(evil, krcA);
        QTest::ignoreMessage(QtWarningMsg, "歌曲标识不能用作缓存文件名，歌词不缓存");
        m_lookup->lookup(at(0), LyricLookup::Entry::PlayByIndex);
        QTRY_COMPARE(firstLineText(*m_parser), QStringLiteral("晴天"));
        // The hash travelled as one query value, and no file was written.
        QCOMPARE(m_server->requests().first(), "/api/search/lyric?hash=" + evil);
        QCOMPARE(at(0).lyric, krcA);
        QVERIFY(!QFile::exists(escaped));
        QVERIFY(QDir(CacheDirectory::path()).entryList({ "lyrics_*" }, QDir::Files).isEmpty());
        // The hash has no cache path, so loading it gives an empty lyric.
        QVERIFY(LyricCache::load(evil).isEmpty());
    }

    void bodyThatIsNotKrc()
    {
        m_server->serveLyric(hashA, QStringLiteral("<html>服务维护中</html>"));
        QSignalSpy finished(m_network.get(), &QNetworkAccessManager::finished);
        m_lookup->lookup(at(0), LyricLookup::Entry::PlayByIndex);
        QVERIFY(waitForReplies(finished, 2));
        // The HTML body parses to no lines, and nothing is stored, so the next play asks the
        // service again.
        QVERIFY(m_parser->lines().isEmpty());
        // Not kept, so that the next play asks again.
        QVERIFY(at(0).lyric.isEmpty());
        QVERIFY(!QFile::exists(LyricCache::filePath(hashA)));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no windowing system is needed.
QTEST_GUILESS_MAIN(TestLyricLookup)
#include "tst_lyriclookup.moc"
