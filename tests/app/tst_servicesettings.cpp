/*
 * Checks how ServiceSettings chooses the service base and room-server addresses from the settings
 * file and the environment, and how ServiceRequest and SongUrlFetcher build requests from them.
 * init runs before every test function: it clears both environment variables, deletes the settings
 * file and reloads, so each case sees only what it writes itself. Each case writes its values,
 * calls reload, and only then reads them back. To catch requests bound for other hosts, the
 * application proxy is pointed at a ScriptedHttpServer. The first request line it records shows
 * the scheme and port that were really used.
 */
#include "core/servicerequest.h"
#include "core/servicesettings.h"
#include "player/songurlfetcher.h"
#include "scriptedhttpserver.h"

#include <functional>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The first request the program sends through an HTTP proxy on this machine:
// "CONNECT host:port" for https, "GET http://..." for plain http.
RecordedRequest throughProxy(const std::function<void(QNetworkAccessManager &)> &send)
{
    ScriptedHttpServer proxy;
    // The application proxy applies to network managers that have no proxy of their own, so the
    // manager created below sends its first request to the scripted server.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    QNetworkAccessManager network;
    send(network);
    // qWaitFor spins the event loop until a request is recorded or its timeout passes; on timeout
    // an empty RecordedRequest is returned, which fails the caller's comparison.
    const bool arrived = QTest::qWaitFor([&proxy] { return !proxy.requests().isEmpty(); });
    // Reset while the server still exists, so later requests in this process do not go to a port
    // that is about to close.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return arrived ? proxy.requests().first() : RecordedRequest();
}

} // namespace

class TestServiceSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void addresses_data();
    void addresses();
    void queryValuesTravelWhole_data();
    void queryValuesTravelWhole();
    void headersPerFamily();
    void plainHttpOnlyOnThisMachine_data();
    void plainHttpOnlyOnThisMachine();
    void songAddressFollowsTheBase_data();
    void songAddressFollowsTheBase();
    void storedOnlyWhenValid_data();
    void storedOnlyWhenValid();

private:
    void writeSettings(const QString &base, const QString &room);
};

void TestServiceSettings::initTestCase()
{
    // Keeps QStandardPaths locations for the whole run apart from the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before every test function, so an environment value or settings file left by one row cannot
// leak into the next.
void TestServiceSettings::init()
{
    qunsetenv("MIRELO_SERVICE_BASE");
    qunsetenv("MIRELO_ROOM_SERVER");
    QFile::remove(ServiceSettings::settingsFilePath());
    // Drops whatever was read earlier, so the next read sees the defaults.
    ServiceSettings::reload();
}

// A null argument leaves that key out of the file entirely, which differs from storing an empty
// value.
void TestServiceSettings::writeSettings(const QString &base, const QString &room)
{
    QSettings file(ServiceSettings::settingsFilePath(), QSettings::IniFormat);
    if (!base.isNull())
        file.setValue(QStringLiteral("service/base"), base);
    if (!room.isNull())
        file.setValue(QStringLiteral("service/roomServer"), room);
    // Flushes to disk before the caller's reload reads the file.
    file.sync();
}

void TestServiceSettings::addresses_data()
{
    QTest::addColumn<QString>("fileBase");
    QTest::addColumn<QString>("fileRoom");
    QTest::addColumn<QString>("envBase");
    QTest::addColumn<QString>("envRoom");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("room");

    // Expected results for rows where nothing valid is configured.
    const QString defBase = QString::fromLatin1(ServiceSettings::defaultServiceBase);
    const QString defRoom = QString::fromLatin1(ServiceSettings::defaultRoomServer);
    // Null rather than empty, because the file and environment steps skip null columns.
    const QString none;

    QTest::addRow("defaults") << none << none << none << none << defBase << defRoom;
    QTest::addRow("from file") << "https://music.example.org/api"
                               << "wss://rooms.example.org" << none << none
                               << "https://music.example.org/api"
                               << "wss://rooms.example.org";
    // The environment overrides the file, and the trailing slash on the environment base is
    // dropped.
    QTest::addRow("environment wins") << "https://music.example.org/api"
                                      << "wss://rooms.example.org"
                                      << "http://127.0.0.1:4000/api/"
                                      << "ws://127.0.0.1:4001"
                                      << "http://127.0.0.1:4000/api"
                                      << "ws://127.0.0.1:4001";
    // An invalid value is not partly used: an unparsable base and a room with an ftp scheme both
    // fall back to the defaults.
    QTest::addRow("nonsense in file") << "not a url at all"
                                      << "ftp://rooms" << none << none << defBase << defRoom;
    // Schemes are checked per field: ws is refused for the base and http for the room.
    QTest::addRow("wrong scheme in env") << none << none << "ws://127.0.0.1:1/api"
                                         << "http://127.0.0.1:2" << defBase << defRoom;
    QTest::addRow("several rooms in file")
        << none << "wss://a.example.org/, wss://b.example.org" << none << none << defBase
        << "wss://a.example.org,wss://b.example.org";
    // Surrounding spaces and the empty entry after the final comma are dropped.
    QTest::addRow("several rooms in env")
        << none << none << none << " ws://127.0.0.1:4001 ,ws://127.0.0.1:4002," << defBase
        << "ws://127.0.0.1:4001,ws://127.0.0.1:4002";
    // One refused entry rejects the whole list instead of keeping the good one.
    QTest::addRow("one bad room address")
        << none << none << none << "ws://127.0.0.1:4001,http://127.0.0.1:4002" << defBase
        << defRoom;
}

void TestServiceSettings::addresses()
{
    QFETCH(QString, fileBase);
    QFETCH(QString, fileRoom);
    QFETCH(QString, envBase);
    QFETCH(QString, envRoom);
    QFETCH(QString, base);
    QFETCH(QString, room);

    if (fileRoom.contains(',')) {
        // Written by hand, unquoted: QSettings reads such a value as a list.
        QDir().mkpath(QFileInfo(ServiceSettings::settingsFilePath()).path());
        QFile file(ServiceSettings::settingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the room key is written, since the single comma row has a null file base.
        file.write("[service]\nroomServer=" + fileRoom.toUtf8() + "\n");
    } else {
        writeSettings(fileBase, fileRoom);
    }
    if (!envBase.isNull())
        qputenv("MIRELO_SERVICE_BASE", envBase.toUtf8());
    if (!envRoom.isNull())
        qputenv("MIRELO_ROOM_SERVER", envRoom.toUtf8());
    ServiceSettings::reload();

    QCOMPARE(ServiceSettings::serviceBase(), base);
    QCOMPARE(ServiceSettings::roomServer(), room);
    // roomServers must agree with roomServer split on commas, so a single address gives a one-item
    // list.
    QCOMPARE(ServiceSettings::roomServers(), room.split(','));
    // The update-check address is derived from whichever base was chosen, including the default
    // fallback.
    QCOMPARE(ServiceSettings::updateCheckUrl(), base + QStringLiteral("/app/checkupdate"));
}

void TestServiceSettings::queryValuesTravelWhole_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addRow("ampersand") << "rock&roll";
    QTest::addRow("hash") << "C#";
    QTest::addRow("plus") << "1+1";
    QTest::addRow("percent") << "100%";
    QTest::addRow("chinese and space") << "周 杰伦";
    QTest::addRow("equals") << "a=b";
    // Text that already looks percent-encoded must arrive literally and must not be decoded once
    // on the way.
    QTest::addRow("percent escapes") << "pw%41x%2B";
    QTest::addRow("escaped chinese") << "%41%E4%B8%AD";
    QTest::addRow("escaped percent") << "100%25";
}

void TestServiceSettings::queryValuesTravelWhole()
{
    QFETCH(QString, keyword);
    const QUrl url = ServiceRequest::endpoint(QStringLiteral("/search"),
                                              { { QStringLiteral("keywords"), keyword },
                                                { QStringLiteral("page"), QStringLiteral("1") } });

    // A server splits the query on '&' and '=' and decodes each part, turning '+' into a space.
    const QStringList pairs = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    // Exactly two pairs proves that no '&' inside the keyword was left bare.
    QCOMPARE(pairs.size(), 2);
    const QStringList kv = pairs.first().split(QLatin1Char('='));
    // Likewise, a bare '=' in the value would split into more than two parts.
    QCOMPARE(kv.size(), 2);
    QByteArray raw = kv.at(1).toLatin1();
    raw.replace('+', ' ');
    // Decoding must return the keyword exactly; e.g. "1+1" has to travel as "1%2B1", because a
    // bare '+' would decode to "1 1".
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(raw)), keyword);
    // The endpoint path is appended to the default base's path, because init left no file and no
    // environment value.
    QCOMPARE(url.path(), QStringLiteral("/api/search"));
}

void TestServiceSettings::headersPerFamily()
{
    const QNetworkRequest plain = ServiceRequest::get(QStringLiteral("/search/hot"));
    // Plain service calls send no User-Agent of their own.
    QVERIFY(!plain.hasRawHeader("User-Agent"));

    const QNetworkRequest account
        = ServiceRequest::post(QStringLiteral("/captcha/sent"),
                               { { QStringLiteral("mobile"), QStringLiteral("13800000000") } });
    QCOMPARE(account.header(QNetworkRequest::UserAgentHeader).toByteArray(),
             QByteArray("MyApp/1.0"));
    QCOMPARE(account.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
             QByteArray("application/x-www-form-urlencoded"));
    // The form field can also be read from the request URL's query.
    QCOMPARE(QUrlQuery(account.url()).queryItemValue(QStringLiteral("mobile")),
             QStringLiteral("13800000000"));

    const QNetworkRequest updater = ServiceRequest::get(QUrl(ServiceSettings::updateCheckUrl()),
                                                        ServiceRequest::Agent::Updater);
    QCOMPARE(updater.header(QNetworkRequest::UserAgentHeader).toByteArray(),
             QByteArray("MireloMusic/" MIRELO_VERSION));
}

void TestServiceSettings::plainHttpOnlyOnThisMachine_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("base");
    // What an HTTP proxy sees of a request to the base; "" for this machine,
    // which is reached without the proxy.
    QTest::addColumn<QByteArray>("proxied");

    // Only loopback hosts keep plain http; every other http base in these rows is raised to https.
    QTest::addRow("loopback address") << "http://127.0.0.1:4000/api"
                                      << "http://127.0.0.1:4000/api" << QByteArray();
    QTest::addRow("localhost") << "http://localhost:4000/api"
                               << "http://localhost:4000/api" << QByteArray();
    QTest::addRow("loopback v6") << "http://[::1]:4000/api"
                                 << "http://[::1]:4000/api" << QByteArray();
    // The upgrade keeps host and path, and the default port becomes 443.
    QTest::addRow("other host") << "http://music.example.org/api"
                                << "https://music.example.org/api"
                                << QByteArray("CONNECT music.example.org:443");
    // An explicit port other than http's default survives the upgrade, as the CONNECT to 8080
    // shows.
    QTest::addRow("other host, own port")
        << "http://music.example.org:8080/api"
        << "https://music.example.org:8080/api" << QByteArray("CONNECT music.example.org:8080");
    // Port 80 is http's default, so it is dropped instead of being carried over to https.
    QTest::addRow("other host, http's own port")
        << "http://music.example.org:80/api"
        << "https://music.example.org/api" << QByteArray("CONNECT music.example.org:443");
    // A private-network address is not this machine and is upgraded as well.
    QTest::addRow("local network")
        << "http://192.168.1.20/api"
        << "https://192.168.1.20/api" << QByteArray("CONNECT 192.168.1.20:443");
    QTest::addRow("loopback lookalike")
        << "http://127.0.0.1.example.org/api"
        << "https://127.0.0.1.example.org/api" << QByteArray("CONNECT 127.0.0.1.example.org:443");
    QTest::addRow("https kept") << "https://music.example.org/api"
                                << "https://music.example.org/api"
                                << QByteArray("CONNECT music.example.org:443");
}

void TestServiceSettings::plainHttpOnlyOnThisMachine()
{
    QFETCH(QString, setting);
    QFETCH(QString, base);
    QFETCH(QByteArray, proxied);

    writeSettings(setting, QString());
    ServiceSettings::reload();
    QCOMPARE(ServiceSettings::serviceBase(), base);
    QCOMPARE(ServiceSettings::updateCheckUrl(), base + QStringLiteral("/app/checkupdate"));
    // Loopback rows end after the address checks.
    if (proxied.isEmpty())
        return;

    // The login post shows that requests really use the upgraded base: a CONNECT line with host
    // and port means TLS was chosen.
    const RecordedRequest sent = throughProxy([](QNetworkAccessManager &network) {
        network.post(ServiceRequest::post(QStringLiteral("/login"),
                                          { { QStringLiteral("password"), QStringLiteral("pw") } }),
                     QByteArray());
    });
    // Method and target are joined with a space, e.g. "CONNECT music.example.org:443".
    QCOMPARE(sent.method + ' ' + sent.target, proxied);
}

void TestServiceSettings::songAddressFollowsTheBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("proxied");

    QTest::addRow("https with its own port")
        << "https://music.example.org:8443/api" << QByteArray("CONNECT music.example.org:8443");
    QTest::addRow("https") << "https://music.example.org/api"
                           << QByteArray("CONNECT music.example.org:443");
}

// SongUrlFetcher must build its address from the configured base, port included.
void TestServiceSettings::songAddressFollowsTheBase()
{
    QFETCH(QString, base);
    QFETCH(QByteArray, proxied);

    // init unsets this variable again before the next test.
    qputenv("MIRELO_SERVICE_BASE", base.toUtf8());
    ServiceSettings::reload();
    QObject context;
    const RecordedRequest sent = throughProxy([&context](QNetworkAccessManager &network) {
        // Only the outgoing request matters, so the callback ignores any result.
        SongUrlFetcher::fetch(&network, &context, QStringLiteral("ABC"), [](const QString &) {});
    });
    QCOMPARE(sent.method + ' ' + sent.target, proxied);
}

void TestServiceSettings::storedOnlyWhenValid_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // What the program then uses; for a refused value the earlier one.
    QTest::addColumn<QString>("inUse");
    // Keys are carried as int and cast back in the test, so the column needs no metatype for the
    // enum.
    const int base = int(ServiceSettings::Key::ServiceBase);
    const int room = int(ServiceSettings::Key::RoomServer);
    const int ca = int(ServiceSettings::Key::RoomCaFile);
    const QString earlierBase = QStringLiteral("http://127.0.0.1:4000/api");
    const QString earlierRoom = QStringLiteral("ws://127.0.0.1:4001");
    QTest::addRow("service on this machine")
        << base << "http://localhost:5000/api/" << true << "http://localhost:5000/api";
    // Storing applies the same upgrade as reading, so a remote http base ends up in use as https.
    QTest::addRow("remote service goes over https")
        << base << "http://music.example.org/api" << true << "https://music.example.org/api";
    QTest::addRow("service without scheme") << base << "music.example.org" << false << earlierBase;
    QTest::addRow("service over ws") << base << "ws://127.0.0.1:3000" << false << earlierBase;
    // A blank value is accepted and means the default.
    QTest::addRow("service back to the default")
        << base << "  " << true << QString::fromLatin1(ServiceSettings::defaultServiceBase);
    QTest::addRow("room over wss")
        << room << "wss://rooms.example.org" << true << "wss://rooms.example.org";
    QTest::addRow("room over http") << room << "http://127.0.0.1:3001" << false << earlierRoom;
    // A scheme without a host is refused.
    QTest::addRow("room without host") << room << "ws://" << false << earlierRoom;
    QTest::addRow("several rooms") << room << "wss://a.example.org/ , wss://b.example.org" << true
                                   << "wss://a.example.org,wss://b.example.org";
    // One entry without a scheme refuses the whole list.
    QTest::addRow("several rooms, one bad")
        << room << "wss://a.example.org,b.example.org" << false << earlierRoom;
    // No CA file is set beforehand, so a refused value leaves an empty string in use.
    QTest::addRow("missing CA file") << ca << "/nonexistent/ca.pem" << false << "";
    QTest::addRow("CA file without a certificate") << ca << "@settings" << false << "";
}

void TestServiceSettings::storedOnlyWhenValid()
{
    QFETCH(int, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, inUse);
    // Known valid earlier values, so a refusal shows up as these staying in use.
    writeSettings(QStringLiteral("http://127.0.0.1:4000/api"),
                  QStringLiteral("ws://127.0.0.1:4001"));
    // A file that exists but holds no certificate.
    if (value == QLatin1String("@settings"))
        value = ServiceSettings::settingsFilePath();
    ServiceSettings::reload();

    const auto field = static_cast<ServiceSettings::Key>(key);
    // problemWith and store must agree: an empty message from either means the value was accepted.
    QCOMPARE(ServiceSettings::problemWith(field, value).isEmpty(), accepted);
    QCOMPARE(ServiceSettings::store(field, value).isEmpty(), accepted);
    // As a restarted program reads it.
    ServiceSettings::reload();
    const QString used = field == ServiceSettings::Key::ServiceBase ? ServiceSettings::serviceBase()
        : field == ServiceSettings::Key::RoomServer                 ? ServiceSettings::roomServer()
                                                                    : ServiceSettings::roomCaFile();
    QCOMPARE(used, inUse);
    // With no environment variable set, a stored value must not be reported as overridden.
    QVERIFY(!ServiceSettings::isOverridden(field));
}

// No GUI application object is needed for settings and network checks.
QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
