/*
 * Tests how UserManager fetches user detail, playlists and playlist tracks, reports them through
 * signals, and caches each delivered reply as compact JSON in a per-account folder. init() logs in
 * userid 123 and then clears the server's request record, so each test sees only its own requests.
 * The fetch helper scripts a reply, issues the matching call and waits until the request reaches
 * the server. It then waits for one outcome signal, or, for a failed detail fetch, for a short
 * fixed delay. The tests also cover request forms, the logged-out state, unsafe ids, unreadable
 * cache files, clearing the cache on logout and late replies after an account change.
 */
#include "accountfixture.h"
#include "logcapture.h"
#include "secretstoremodes.h"

#include <QDir>
#include <QFile>

namespace {

// Selects which of the three fetches fetch() issues and which server path it scripts.
enum class Kind { Detail, Playlists, Tracks };

// Used for every track fetch; its cache file is playlist_collection_3_1_5_0.json in the account
// folder.
const QString playlistId = QStringLiteral("collection_3_1_5_0");

// Returns the file's raw bytes, or an empty array when it cannot be opened.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Registers Kind with the meta-type system so it can serve as a data-driven test column.
Q_DECLARE_METATYPE(Kind)

class TestUserData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replies_data();
    void replies();
    void requestForms_data();
    void requestForms();
    void loggedOutSendsNothing();
    void laterPageReplacesFile();
    void unsafePlaylistIds_data();
    void unsafePlaylistIds();
    void cacheUserDetailKeepsNesting();
    void unreadableCacheFiles_data();
    void unreadableCacheFiles();
    void cacheFolderRecreated();
    void playlistLogShowsNoToken();
    void cacheBelongsToTheAccount();
    void lateReplyForAnotherAccountIsDropped();

private:
    // Sends the kind's request and waits until its reply has been handled.
    // Every reply but a failed detail one ends in a signal (`answered`).
    void fetch(Kind kind, const ScriptedReply &reply, bool answered = true);
    // The file of the account logged in by init() (userid 123).
    QString cacheFile(const QString &name) const
    {
        // An empty name yields the account folder itself with a trailing slash, which
        // unreadableCacheFiles uses to create that folder.
        return m_fixture->cachePath() + QStringLiteral("/account_123/") + name;
    }
    void logInAs(int userid);

    std::unique_ptr<AccountFixture> m_fixture;
    std::unique_ptr<UserManager> m_manager;
};

void TestUserData::init()
{
    m_fixture = std::make_unique<AccountFixture>();
    m_manager = AccountFixture::readyManager();
    m_fixture->logIn(*m_manager, AccountFixture::loginReply(QStringLiteral("TOKEN-data-1")));
    QVERIFY(m_manager->isLoggedIn());
    // Clears what the login recorded, so request counts and requests().first() refer only to the
    // test's own traffic.
    m_fixture->server().reset();
}

void TestUserData::cleanup()
{
    // The manager is destroyed before the fixture that owns the server it talks to.
    m_manager.reset();
    m_fixture.reset();
}

void TestUserData::fetch(Kind kind, const ScriptedReply &reply, bool answered)
{
    static const QHash<Kind, QString> paths {
        { Kind::Detail, QStringLiteral("/api/user/detail") },
        { Kind::Playlists, QStringLiteral("/api/user/playlist") },
        { Kind::Tracks, QStringLiteral("/api/playlist/track/all") },
    };
    ScriptedHttpServer &server = m_fixture->server();
    // The reply is installed before the call is made, so the first request already gets it.
    server.setReply(paths.value(kind), reply);
    // Counted before the call, so the wait below sees this call's request and not one from an
    // earlier fetch in the same test.
    const int before = server.requests().size();
    // All five outcome signals are spied, so a missing, extra or wrong signal makes the total
    // differ from what is expected.
    QSignalSpy detail(m_manager.get(), &UserManager::userDetailReceived);
    QSignalSpy playlists(m_manager.get(), &UserManager::userPlaylistReceived);
    QSignalSpy tracks(m_manager.get(), &UserManager::playlistDetailReceived);
    QSignalSpy playlistsFailed(m_manager.get(), &UserManager::userPlaylistFailed);
    QSignalSpy tracksFailed(m_manager.get(), &UserManager::playlistDetailFailed);
    switch (kind) {
    case Kind::Detail:
        m_manager->fetchUserDetail();
        break;
    case Kind::Playlists:
        m_manager->fetchUserPlaylist();
        break;
    case Kind::Tracks:
        m_manager->fetchPlaylistDetail(playlistId);
        break;
    }
    // Waiting for the request first means that a call that never sends fails here, not as a
    // timeout on signals.
    QTRY_VERIFY(server.requests().size() > before);
    const auto outcomes = [&] {
        return detail.count() + playlists.count() + tracks.count() + playlistsFailed.count()
            + tracksFailed.count();
    };
    if (kind != Kind::Detail || answered) {
        // Exactly one outcome: a received signal on success or refusal, or a failed signal for the
        // two list kinds.
        QTRY_COMPARE(outcomes(), 1);
        return;
    }
    // A detail request that gets no usable reply ends without a signal: there
    // is nothing to wait on but the reply's time to arrive.
    QTest::qWait(100);
    // Still zero after 100 ms means nothing was emitted for the failed detail reply.
    QCOMPARE(outcomes(), 0);
}

void TestUserData::replies_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("delivered");

    const QByteArray success
        = R"({"status":1,"data":{"info":[{"name":"我喜欢","count":3}],"n":1.5}})";
    // A status-0 reply still counts as delivered: its received signal fires and its file is
    // written.
    const QByteArray refused = R"({"status":0,"error_code":20017})";
    const struct
    {
        Kind kind;
        const char *name;
    } kinds[] = { { Kind::Detail, "detail" },
                  { Kind::Playlists, "playlists" },
                  { Kind::Tracks, "tracks" } };
    // Six rows per kind, 18 in all. Only success and refused are delivered; non-JSON, a JSON
    // array, HTTP 500 and a dropped connection are not.
    for (const auto &entry : kinds) {
        QTest::addRow("%s: success", entry.name)
            << entry.kind << ScriptedReply::json(success) << true;
        QTest::addRow("%s: refused", entry.name)
            << entry.kind << ScriptedReply::json(refused) << true;
        QTest::addRow("%s: not JSON", entry.name)
            << entry.kind << ScriptedReply::json("<x>") << false;
        QTest::addRow("%s: JSON array", entry.name)
            << entry.kind << ScriptedReply::json("[{}]") << false;
        QTest::addRow("%s: HTTP error", entry.name)
            << entry.kind << ScriptedReply::json(success, 500) << false;
        QTest::addRow("%s: connection dropped", entry.name)
            << entry.kind << ScriptedReply::drop() << false;
    }
}

void TestUserData::replies()
{
    QFETCH(Kind, kind);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, delivered);

    // Set up before fetch(), so these spies record the same signals that fetch() counts.
    QSignalSpy detail(m_manager.get(), &UserManager::userDetailReceived);
    QSignalSpy playlists(m_manager.get(), &UserManager::userPlaylistReceived);
    QSignalSpy tracks(m_manager.get(), &UserManager::playlistDetailReceived);
    QSignalSpy playlistsFailed(m_manager.get(), &UserManager::userPlaylistFailed);
    QSignalSpy tracksFailed(m_manager.get(), &UserManager::playlistDetailFailed);
    LogCapture log;
    fetch(kind, reply, delivered);

    QSignalSpy *const expected = kind == Kind::Detail ? &detail
        : kind == Kind::Playlists                     ? &playlists
                                                      : &tracks;
    // For example, a Tracks fetch caches to playlist_collection_3_1_5_0.json.
    const QString file = kind == Kind::Detail ? QStringLiteral("user_detail_cache.json")
        : kind == Kind::Playlists             ? QStringLiteral("playlists_cache.json")
                                              : QStringLiteral("playlist_") + playlistId + ".json";
    QCOMPARE(detail.count() + playlists.count() + tracks.count(), delivered ? 1 : 0);
    QCOMPARE(expected->count(), delivered ? 1 : 0);
    // A cache file exists exactly when the reply was delivered.
    QCOMPARE(QFile::exists(cacheFile(file)), delivered);
    if (!delivered) {
        // The pages hear of a failed list request, to end their loading state.
        if (kind == Kind::Playlists) {
            QTRY_COMPARE(playlistsFailed.count(), 1);
            // The int argument is checked against 1, the page that the default calls request (see
            // the defaults rows of requestForms).
            QCOMPARE(playlistsFailed.first().first().toInt(), 1);
        } else if (kind == Kind::Tracks) {
            QTRY_COMPARE(tracksFailed.count(), 1);
            QCOMPARE(tracksFailed.first().at(0).toString(), playlistId);
            QCOMPARE(tracksFailed.first().at(1).toInt(), 1);
        }
        // A detail failure emits nothing, so the failed count is 0 for detail and 1 for the two
        // list kinds.
        QCOMPARE(playlistsFailed.count() + tracksFailed.count(), kind == Kind::Detail ? 0 : 1);
        // Dropped replies are not logged (the request line of the playlists is).
        for (const auto &line : log.lines()) {
            if (!line.text.contains(QLatin1String("fetchUserPlaylist called")))
                QVERIFY2(!line.category.startsWith(QLatin1String("mirelo")), qPrintable(line.text));
        }
        return;
    }

    // The whole reply, as received, in the signal and in the file.
    const QByteArray body = reply.body;
    const QJsonObject sent = QJsonDocument::fromJson(body).object();
    QCOMPARE(expected->first().first().toMap(), sent.toVariantMap());
    QCOMPARE(fileContent(cacheFile(file)), QJsonDocument(sent).toJson(QJsonDocument::Compact));
    const QVariantMap loaded = kind == Kind::Detail ? m_manager->loadCachedUserDetail()
        : kind == Kind::Playlists                   ? m_manager->loadCachedPlaylists()
                                  : m_manager->loadCachedPlaylistDetail(playlistId);
    QCOMPARE(loaded, sent.toVariantMap());
}

void TestUserData::requestForms_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");

    // Values line up with keys by index; the token and userid come from the login in init().
    QTest::addRow("detail") << "detail"
                            << "/api/user/detail" << QStringList { "token", "userid" }
                            << QStringList { "TOKEN-data-1", "123" };
    QTest::addRow("playlists, defaults")
        << "playlists"
        << "/api/user/playlist" << QStringList { "token", "userid", "page", "pagesize" }
        << QStringList { "TOKEN-data-1", "123", "1", "30" };
    QTest::addRow("playlists, page 2")
        << "playlists 2"
        << "/api/user/playlist" << QStringList { "token", "userid", "page", "pagesize" }
        << QStringList { "TOKEN-data-1", "123", "2", "30" };
    QTest::addRow("playlists, page 3 of 20")
        << "playlists 3 20"
        << "/api/user/playlist" << QStringList { "token", "userid", "page", "pagesize" }
        << QStringList { "TOKEN-data-1", "123", "3", "20" };
    // The id contains & and #, so it only arrives as one query value if it is percent-encoded.
    QTest::addRow("tracks, defaults")
        << "tracks"
        << "/api/playlist/track/all" << QStringList { "id", "token", "userid", "page", "pagesize" }
        << QStringList { "a&b #1", "TOKEN-data-1", "123", "1", "30" };
    QTest::addRow("tracks, page 4 of 50")
        << "tracks 4 50"
        << "/api/playlist/track/all" << QStringList { "id", "token", "userid", "page", "pagesize" }
        << QStringList { "a&b #1", "TOKEN-data-1", "123", "4", "50" };
}

void TestUserData::requestForms()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);

    // The pages call these from QML with one, two or three arguments.
    const QStringList parts = call.split(' ');
    const QString id = QStringLiteral("a&b #1");
    if (parts.first() == QLatin1String("detail"))
        QVERIFY(QMetaObject::invokeMethod(m_manager.get(), "fetchUserDetail"));
    else if (parts.size() == 1 && parts.first() == QLatin1String("playlists"))
        QVERIFY(QMetaObject::invokeMethod(m_manager.get(), "fetchUserPlaylist"));
    else if (parts.size() == 2 && parts.first() == QLatin1String("playlists"))
        QVERIFY(QMetaObject::invokeMethod(m_manager.get(), "fetchUserPlaylist",
                                          Q_ARG(int, parts.at(1).toInt())));
    else if (parts.first() == QLatin1String("playlists"))
        QVERIFY(QMetaObject::invokeMethod(m_manager.get(), "fetchUserPlaylist",
                                          Q_ARG(int, parts.at(1).toInt()),
                                          Q_ARG(int, parts.at(2).toInt())));
    else if (parts.size() == 1)
        QVERIFY(
            QMetaObject::invokeMethod(m_manager.get(), "fetchPlaylistDetail", Q_ARG(QString, id)));
    else
        QVERIFY(QMetaObject::invokeMethod(m_manager.get(), "fetchPlaylistDetail",
                                          Q_ARG(QString, id), Q_ARG(int, parts.at(1).toInt()),
                                          Q_ARG(int, parts.at(2).toInt())));

    // Exactly one request, because init() reset the server's record.
    QTRY_COMPARE(m_fixture->server().requests().size(), 1);
    const RecordedRequest sent = m_fixture->server().requests().first();
    QCOMPARE(sent.path, path);
    QCOMPARE(sent.method, QByteArray("POST"));
    // Every parameter travels in the query string; the body stays empty despite the form content
    // type.
    QVERIFY(sent.body.isEmpty());
    QCOMPARE(sent.headers.value("user-agent"), QByteArray("MyApp/1.0"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The key order must match as well, not only the values.
    QCOMPARE(sent.queryKeys(), keys);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(sent.queryValue(keys.at(i)), values.at(i));
    QVERIFY(!m_manager->isLoading());
}

void TestUserData::loggedOutSendsNothing()
{
    // After logout none of the three fetches may log, change isLoading or send a request.
    m_manager->logout();
    LogCapture log;
    QSignalSpy loading(m_manager.get(), &UserManager::isLoadingChanged);
    m_manager->fetchUserDetail();
    m_manager->fetchUserPlaylist(1, 20);
    m_manager->fetchPlaylistDetail(playlistId);
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.all()));
    QCOMPARE(loading.count(), 0);
    // The expected list holds only /api/captcha/sent, so none of the three fetch paths may appear.
    QCOMPARE(m_fixture->pathsAfterRoundTrip(*m_manager),
             QStringList { QStringLiteral("/api/captcha/sent") });
}

void TestUserData::laterPageReplacesFile()
{
    // Each playlist page overwrites playlists_cache.json rather than merging, so after the two
    // pages only the second one's single entry remains.
    fetch(Kind::Playlists,
          ScriptedReply::json(R"({"status":1,"data":{"info":[{"name":"第1页"}]}})"));
    fetch(Kind::Playlists,
          ScriptedReply::json(R"({"status":1,"data":{"info":[{"name":"第2页"}]}})"));
    const QVariantList info
        = m_manager->loadCachedPlaylists().value("data").toMap().value("info").toList();
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().toMap().value("name").toString(), QStringLiteral("第2页"));
}

void TestUserData::unsafePlaylistIds_data()
{
    QTest::addColumn<QString>("id");
    // Each id could leave or confuse the cache path: parent references, separators, a colon, an
    // absolute path, or an empty id.
    QTest::addRow("slash") << QStringLiteral("../../outside");
    QTest::addRow("dots only") << QStringLiteral("..");
    QTest::addRow("inner dots") << QStringLiteral("a..b");
    QTest::addRow("backslash") << QStringLiteral("a\\b");
    QTest::addRow("drive or stream") << QStringLiteral("x:y");
    QTest::addRow("absolute") << QStringLiteral("/tmp/x");
    QTest::addRow("empty") << QString();
}

void TestUserData::unsafePlaylistIds()
{
    QFETCH(QString, id);
    const QDir cache(m_fixture->cachePath());
    const QStringList before = cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_fixture->server().setReply(QStringLiteral("/api/playlist/track/all"),
                                 ScriptedReply::json(R"({"status":1,"data":{"songs":[]}})"));
    QSignalSpy received(m_manager.get(), &UserManager::playlistDetailReceived);
    m_manager->fetchPlaylistDetail(id);
    // The fetch still succeeds and signals; only the cache file must not be written.
    QVERIFY(received.wait());
    // The cache top level is unchanged, nothing appears beside the cache folder, and loading the
    // same id returns an empty map.
    QCOMPARE(cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFile::exists(m_fixture->cachePath() + QStringLiteral("/../outside.json")));
    QVERIFY(m_manager->loadCachedPlaylistDetail(id).isEmpty());
}

void TestUserData::cacheUserDetailKeepsNesting()
{
    const QVariantMap data {
        { QStringLiteral("status"), 1 },
        { QStringLiteral("data"),
          QVariantMap { { QStringLiteral("nickname"), QStringLiteral("小明") },
                        { QStringLiteral("tags"), QVariantList { 1, QStringLiteral("二"), true } },
                        { QStringLiteral("inner"),
                          QVariantMap { { QStringLiteral("deep"), QVariantList {} } } } } },
    };
    // Writes directly, without a request; the file must be one compact line that keeps objects and
    // arrays nested.
    m_manager->cacheUserDetail(data);
    const QByteArray written = fileContent(cacheFile(QStringLiteral("user_detail_cache.json")));
    QVERIFY(!written.contains('\n'));
    const QJsonObject root = QJsonDocument::fromJson(written).object();
    QVERIFY(root.value("data").isObject());
    QVERIFY(root.value("data").toObject().value("tags").isArray());
    QVERIFY(root.value("data").toObject().value("inner").toObject().value("deep").isArray());
    // Comparing as QJsonValue ignores numeric type changes from the JSON round trip, such as 1
    // coming back as a double.
    QCOMPARE(QJsonValue::fromVariant(m_manager->loadCachedUserDetail()),
             QJsonValue::fromVariant(data));
}

void TestUserData::unreadableCacheFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("not JSON") << QByteArray("{broken");
    QTest::addRow("array") << QByteArray("[1,2]");
    QTest::addRow("empty") << QByteArray();
}

void TestUserData::unreadableCacheFiles()
{
    QFETCH(QByteArray, content);
    // Missing files load as empty maps before anything is written.
    QVERIFY(m_manager->loadCachedPlaylists().isEmpty()); // missing
    QVERIFY(m_manager->loadCachedPlaylistDetail(QStringLiteral("never")).isEmpty());
    // cacheFile(QString()) is the account folder; mkpath creates it so the files below can be
    // written.
    QVERIFY(QDir().mkpath(cacheFile(QString())));
    for (const char *name :
         { "user_detail_cache.json", "playlists_cache.json", "playlist_p1.json" }) {
        QFile file(cacheFile(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Broken JSON, a top-level array and an empty file must each load as an empty map.
        file.write(content);
    }
    QVERIFY(m_manager->loadCachedUserDetail().isEmpty());
    QVERIFY(m_manager->loadCachedPlaylists().isEmpty());
    QVERIFY(m_manager->loadCachedPlaylistDetail(QStringLiteral("p1")).isEmpty());
}

void TestUserData::cacheFolderRecreated()
{
    QVERIFY(QDir(m_fixture->cachePath()).removeRecursively());
    fetch(Kind::Detail, ScriptedReply::json(R"({"status":1,"data":{"nickname":"x"}})"));
    QVERIFY(QFile::exists(cacheFile(QStringLiteral("user_detail_cache.json"))));
}

void TestUserData::playlistLogShowsNoToken()
{
    LogCapture log;
    m_manager->fetchUserPlaylist(1, 20);
    const QStringList lines
        = log.matching(QStringLiteral("[UserManager] fetchUserPlaylist called"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("userid: 123")), qPrintable(lines.first()));
    QVERIFY(!log.all().contains(QStringLiteral("TOKEN-data-1")));
}

void TestUserData::logInAs(int userid)
{
    // The token, userid and nickname are derived from the id; for example, 456 gives TOKEN-456 and
    // userid "456".
    m_fixture->logIn(*m_manager,
                     AccountFixture::loginReply(QStringLiteral("TOKEN-%1").arg(userid), {}, userid,
                                                QStringLiteral("用户%1").arg(userid)));
    QCOMPARE(m_manager->userid(), QString::number(userid));
}

void TestUserData::cacheBelongsToTheAccount()
{
    // Files an earlier version kept for whoever was logged in belong to no one.
    const QDir cache(m_fixture->cachePath());
    // Top-level cache files are ignored when loading; only account_<userid> is read.
    // playlist_cache.json is included so the test can check that logout leaves it in place.
    for (const char *name : { "user_detail_cache.json", "playlists_cache.json", "playlist_p1.json",
                              "playlist_cache.json" }) {
        QFile file(cache.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"status":1,"data":{"info":[{"name":"别人的歌单"}]}})");
    }
    QVERIFY(m_manager->loadCachedPlaylists().isEmpty());
    QVERIFY(m_manager->loadCachedUserDetail().isEmpty());
    QVERIFY(m_manager->loadCachedPlaylistDetail(QStringLiteral("p1")).isEmpty());

    // Fills the account folder through both a fetched reply and a direct cacheUserDetail call.
    fetch(Kind::Playlists, ScriptedReply::json(R"({"status":1,"data":{"info":[{"name":"A"}]}})"));
    fetch(Kind::Tracks, ScriptedReply::json(R"({"status":1,"data":{"songs":[{"hash":"H"}]}})"));
    m_manager->cacheUserDetail(
        { { QStringLiteral("data"),
            QVariantMap { { QStringLiteral("city"), QStringLiteral("某地") } } } });
    QVERIFY(!m_manager->loadCachedPlaylists().isEmpty());
    QVERIFY(!m_manager->loadCachedUserDetail().isEmpty());
    QVERIFY(!m_manager->loadCachedPlaylistDetail(playlistId).isEmpty());

    // Logout removes the whole account_123 folder and the top-level account files, but not
    // playlist_cache.json.
    m_manager->logout();
    QVERIFY(!QFile::exists(cacheFile(QStringLiteral("playlists_cache.json"))));
    QVERIFY(!cache.exists(QStringLiteral("account_123")));
    for (const char *name :
         { "user_detail_cache.json", "playlists_cache.json", "playlist_p1.json" })
        QVERIFY2(!cache.exists(QString::fromLatin1(name)), name);
    QVERIFY(cache.exists(QStringLiteral("playlist_cache.json"))); // the play queue stays
    QVERIFY(m_manager->loadCachedPlaylists().isEmpty());

    // The next account starts with nothing of the previous one.
    logInAs(456);
    // Account 456 reads its own empty folder, so nothing of userid 123 carries over.
    QVERIFY(m_manager->loadCachedPlaylists().isEmpty());
    QVERIFY(m_manager->loadCachedUserDetail().isEmpty());
    QVERIFY(m_manager->loadCachedPlaylistDetail(playlistId).isEmpty());
}

void TestUserData::lateReplyForAnotherAccountIsDropped()
{
    const QString path = QStringLiteral("/api/user/playlist");
    // The A reply answers the first request to this path and the B reply the later one; the third
    // argument is the same on both.
    m_fixture->server().queueReply(
        path, ScriptedReply::json(R"({"status":1,"data":{"info":[{"name":"A"}]}})", 200, 600));
    m_fixture->server().setReply(
        path, ScriptedReply::json(R"({"status":1,"data":{"info":[{"name":"B"}]}})", 200, 600));
    QSignalSpy received(m_manager.get(), &UserManager::userPlaylistReceived);
    m_manager->fetchUserPlaylist();
    // The first request must reach the server before logout, so its reply arrives for an account
    // that is already gone.
    QTRY_COMPARE(m_fixture->server().requests(path).size(), 1);
    m_manager->logout();
    logInAs(456);
    // The new account's own request is answered after the late one.
    m_manager->fetchUserPlaylist();
    // Only one received signal: the late reply for 123 is dropped, and B for 456 is delivered and
    // cached.
    QTRY_COMPARE(received.count(), 1);
    const auto names = [](const QVariantMap &reply) {
        return reply.value("data").toMap().value("info").toList().first().toMap().value("name");
    };
    QCOMPARE(names(received.first().first().toMap()), QStringLiteral("B"));
    QCOMPARE(names(m_manager->loadCachedPlaylists()), QStringLiteral("B"));
    // The dropped reply must not recreate the folder of the logged-out account.
    QVERIFY(!QDir(m_fixture->cachePath()).exists(QStringLiteral("account_123")));
}

// Runs these tests only in the absent-store mode, where the login from init() still holds for the
// running manager.
MIRELO_SECRET_STORE_TEST_MAIN(TestUserData, SecretStoreModes::Modes::AbsentOnly)
#include "tst_userdata.moc"
