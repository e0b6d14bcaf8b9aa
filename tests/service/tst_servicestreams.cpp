// Audio streams, installer downloads and the fault switches of the music
// service, set on the command line and through the admin endpoint.
#include "httpfetch.h"
#include "serviceprocess.h"
#include "testsigningkey.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

using Query = QList<QPair<QString, QString>>;
using Settings = QList<QPair<QString, QString>>;
// Query and Settings are the same type, so this one registration also serves the Query columns of
// forcedFailures.
Q_DECLARE_METATYPE(Settings)

namespace {

// One request on a plain socket, read until the server closes the connection.
struct RawReply
{
    QByteArray head;
    QByteArray body;
    bool closedByServer = false;
};

// Sends a bare HTTP/1.1 GET and keeps reading until the server closes the socket, in 200 ms polls
// for at most 30 s. If the connection fails, an empty reply is returned with closedByServer false.
RawReply rawGet(quint16 port, const QByteArray &path)
{
    RawReply r;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return r;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray all;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 30000) {
        socket.waitForReadyRead(200);
        all += socket.readAll();
    }
    all += socket.readAll();
    // This is true only if the loop ended because the socket left the connected state. If 30 s
    // pass with the socket still connected, it stays false.
    r.closedByServer = socket.state() != QAbstractSocket::ConnectedState;
    const int split = int(all.indexOf("\r\n\r\n"));
    r.head = all.left(split);
    r.body = all.mid(split + 4);
    return r;
}

} // namespace

class TestServiceStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function, so fault settings from one test never carry into the next.
    void init();
    void streamIsTheFile();
    void rangeRequests();
    void slowStreamIsSlow();
    void cutStreamEndsEarly();
    void streamWithoutLength();
    void cutStreamWithoutLengthLooksComplete();
    void replyDelay();
    void forcedFailures_data();
    void forcedFailures();
    void countedFailureRecovers();
    void hangingEndpoint();
    void badAdminSettingsRefused();
    void commandLineFaults();
    void updateOfferBothWays();
    void updateOfferIsSigned();
    void stopsCleanlyOnSigterm();

private:
    // bytes is read straight from the shared catalogue directory and is the reference each
    // streamed body is compared with.
    struct Song
    {
        QString hash;
        QString url;
        QByteArray bytes;
    };
    Song song(int rank);
    Song smallestSong();

    ServiceProcess m_service;
};

void TestServiceStreams::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

void TestServiceStreams::init()
{
    QVERIFY(m_service.resetFaults());
}

// rank indexes the /top/song list; each call makes two requests. If the file cannot be opened,
// bytes stays empty.
TestServiceStreams::Song TestServiceStreams::song(int rank)
{
    const QJsonObject top
        = HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/top/song"))).json();
    Song s;
    s.hash = jsonAt(top, QStringLiteral("data.%1.hash").arg(rank)).toString();
    s.url = jsonAt(HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/song/url"),
                                                 { { "hash", s.hash } }))
                       .json(),
                   QStringLiteral("url.0"))
                .toString();
    QFile file(ServiceProcess::sharedCatalogueDir() + QStringLiteral("/songs/") + s.hash
               + QStringLiteral(".mp3"));
    if (file.open(QIODevice::ReadOnly))
        s.bytes = file.readAll();
    return s;
}

// Scans the first 30 top songs (60 requests) and keeps the one with the smallest file, which keeps
// the throttled test short.
TestServiceStreams::Song TestServiceStreams::smallestSong()
{
    Song best;
    for (int rank = 0; rank < 30; ++rank) {
        Song s = song(rank);
        if (best.bytes.isEmpty() || s.bytes.size() < best.bytes.size())
            best = s;
    }
    return best;
}

void TestServiceStreams::streamIsTheFile()
{
    const Song s = song(0);
    // The first song must be longer than 512000 bytes.
    QVERIFY(s.bytes.size() > 512000);
    const Fetched f = HttpFetch::get(QUrl(s.url));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.header("content-length").toLongLong(), qint64(s.bytes.size()));
    QCOMPARE(f.header("content-type"), QByteArray("audio/mpeg"));
    QVERIFY(f.body == s.bytes);
}

void TestServiceStreams::rangeRequests()
{
    const Song s = song(1);
    const qint64 size = s.bytes.size();
    // The range is inclusive at both ends, so 1000-1999 is 1000 bytes, and the total after the
    // slash is the file size.
    const Fetched middle = HttpFetch::get(QUrl(s.url), { { "Range", "bytes=1000-1999" } });
    QCOMPARE(middle.status, 206);
    QCOMPARE(middle.header("content-range"), "bytes 1000-1999/" + QByteArray::number(size));
    QVERIFY(middle.body == s.bytes.mid(1000, 1000));
    const Fetched tail = HttpFetch::get(QUrl(s.url), { { "Range", "bytes=-500" } });
    QVERIFY(tail.body == s.bytes.right(500));
    const Fetched open = HttpFetch::get(QUrl(s.url), { { "Range", "bytes=0-" } });
    QCOMPARE(open.status, 206);
    QCOMPARE(open.body.size(), size);
    const Fetched beyond
        = HttpFetch::get(QUrl(s.url), { { "Range", "bytes=" + QByteArray::number(size) + "-" } });
    // The first byte position equal to the size lies past the last byte (size - 1), so the range
    // cannot be satisfied.
    QCOMPARE(beyond.status, 416);
}

void TestServiceStreams::slowStreamIsSlow()
{
    const Song s = smallestSong();
    const qint64 rate = 200000;
    QVERIFY(m_service.setFaults({ { "stream-rate", QString::number(rate) } }));
    const Fetched slow = HttpFetch::get(QUrl(s.url), {}, 60000);
    QCOMPARE(slow.error, QNetworkReply::NoError);
    QVERIFY(slow.body == s.bytes);
    // At 200000 bytes a second a 600000-byte file needs 3000 ms; at least 2700 ms is accepted. The
    // 60 s client timeout leaves room for the throttling.
    const qint64 expectedMs = qint64(s.bytes.size()) * 1000 / rate;
    QVERIFY2(
        slow.elapsedMs >= expectedMs * 9 / 10,
        qPrintable(QStringLiteral("%1 bytes in %2 ms").arg(s.bytes.size()).arg(slow.elapsedMs)));
}

void TestServiceStreams::cutStreamEndsEarly()
{
    const Song s = song(2);
    QVERIFY(m_service.setFaults({ { "stream-cut-after", "300000" } }));
    const Fetched cut = HttpFetch::get(QUrl(s.url));
    // The body stops short of the announced length. (Qt's network access
    // usually reports that as an error, but not always: when the end arrives
    // together with the last bytes it may finish the reply as if complete.)
    QCOMPARE(cut.header("content-length").toLongLong(), qint64(s.bytes.size()));
    QCOMPARE(cut.body.size(), 300000);
    QVERIFY(cut.body == s.bytes.left(300000));

    // The raw socket confirms what Qt may hide: the server announced the full length, sent 300000
    // bytes and closed the connection.
    const RawReply raw = rawGet(m_service.port(), "/api/stream/" + s.hash.toLatin1() + ".mp3");
    QVERIFY(raw.closedByServer);
    QVERIFY(raw.head.contains(QByteArray("Content-Length: " + QByteArray::number(s.bytes.size()))));
    QCOMPARE(raw.body.size(), 300000);
}

void TestServiceStreams::streamWithoutLength()
{
    const Song s = song(3);
    QVERIFY(m_service.setFaults({ { "stream-no-length", "1" } }));
    const Fetched f = HttpFetch::get(QUrl(s.url));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QVERIFY(!f.hasHeader("content-length"));
    QVERIFY(f.body == s.bytes);
}

// Without a length, a cut stream looks like a normal end to the client: no error, just a shorter
// body.
void TestServiceStreams::cutStreamWithoutLengthLooksComplete()
{
    const Song s = song(4);
    QVERIFY(m_service.setFaults({ { "stream-no-length", "1" }, { "stream-cut-after", "100000" } }));
    const Fetched f = HttpFetch::get(QUrl(s.url));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.body.size(), 100000);
}

void TestServiceStreams::replyDelay()
{
    // "path=ms" delays one endpoint; a bare number delays every endpoint. The lower bound leaves
    // 50 ms for timer slack.
    QVERIFY(m_service.setFaults({ { "delay", "search/hot=1200" } }));
    const Fetched delayed
        = HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/search/hot")));
    QCOMPARE(delayed.status, 200);
    QVERIFY2(delayed.elapsedMs >= 1150, qPrintable(QString::number(delayed.elapsedMs)));
    // The list is applied in order: the global and per-endpoint delays are cleared first, then a
    // global 700 ms is set, which /top/song then shows.
    QVERIFY(
        m_service.setFaults({ { "delay", "0" }, { "delay", "search/hot=0" }, { "delay", "700" } }));
    const Fetched all
        = HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/top/song")));
    QVERIFY2(all.elapsedMs >= 650, qPrintable(QString::number(all.elapsedMs)));
}

// A rule reads "endpoint=action", optionally followed by ":code[:message]" and "@count", with "*"
// standing for every endpoint.
void TestServiceStreams::forcedFailures_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Query>("query");
    QTest::addColumn<int>("httpStatus"); // 0: no reply (network error)
    // "failure", "no-message", "not-json", "empty", "garbage", ""
    QTest::addColumn<QString>("expect");

    QTest::addRow("search errcode")
        << "search=status"
        << "/search" << Query { { "keywords", "晚风" } } << 200 << "failure";
    // The login endpoint takes POST (see the request below). A code without a message must give
    // error_code 20010 and no "message" key.
    QTest::addRow("login code only")
        << "login/cellphone=status:20010"
        << "/login/cellphone" << Query { { "mobile", "13800138000" }, { "code", "1" } } << 200
        << "no-message";
    QTest::addRow("suggest message")
        << "search/suggest=status:5:维护中"
        << "/search/suggest" << Query { { "keywords", "晚" } } << 200 << "failure";
    QTest::addRow("hot not json") << "search/hot=notjson"
                                  << "/search/hot" << Query {} << 200 << "not-json";
    QTest::addRow("top http 500") << "top/song=http500"
                                  << "/top/song" << Query {} << 500 << "";
    QTest::addRow("playlists 404") << "top/playlist=http404"
                                   << "/top/playlist" << Query {} << 404 << "";
    QTest::addRow("update empty") << "app/checkupdate=empty"
                                  << "/app/checkupdate"
                                  << Query { { "platform", "windows" }, { "current_version", "1" } }
                                  << 200 << "empty";
    QTest::addRow("song url dropped") << "song/url=drop"
                                      << "/song/url" << Query { { "hash", "x" } } << 0 << "";
    // "@1" limits the rule to one reply, so the second fetch below gets the real data.
    QTest::addRow("search garbage")
        << "search=garbage@1"
        << "/search" << Query { { "keywords", "集" } } << 200 << "garbage";
    QTest::addRow("every endpoint") << "*=http500"
                                    << "/search/lyric" << Query { { "hash", "x" } } << 500 << "";
}

void TestServiceStreams::forcedFailures()
{
    QFETCH(QString, rule);
    QFETCH(QString, path);
    QFETCH(Query, query);
    QFETCH(int, httpStatus);
    QFETCH(QString, expect);
    QVERIFY(m_service.setFaults({ { "fail", rule } }));
    const Fetched f = path == QLatin1String("/login/cellphone")
        ? HttpFetch::post(HttpFetch::url(m_service.baseUrl(), path, query))
        : HttpFetch::get(HttpFetch::url(m_service.baseUrl(), path, query));
    QCOMPARE(f.status, httpStatus);
    if (httpStatus == 0)
        QVERIFY(f.error != QNetworkReply::NoError);
    const QJsonObject root = f.json();
    if (expect == QLatin1String("failure") || expect == QLatin1String("no-message")) {
        QVERIFY(root.value(QStringLiteral("status")).toInt() != 1);
        QVERIFY(root.value(QStringLiteral("errcode")).toInt() != 0);
        // The "message" key must be present for a "failure" reply and absent for "no-message".
        QCOMPARE(root.contains(QStringLiteral("message")), expect == QLatin1String("failure"));
    }
    if (expect == QLatin1String("no-message"))
        QCOMPARE(root.value(QStringLiteral("error_code")).toInt(), 20010);
    if (expect == QLatin1String("not-json")) {
        QJsonParseError error;
        QJsonDocument::fromJson(f.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    }
    if (expect == QLatin1String("empty"))
        QVERIFY(f.body.isEmpty());
    if (expect == QLatin1String("garbage")) {
        // The success fields and the top-level keys stay; the values do not.
        const QJsonObject real
            = HttpFetch::get(HttpFetch::url(m_service.baseUrl(), path, query)).json();
        QCOMPARE(root.value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(root.value(QStringLiteral("errcode")).toInt(), 0);
        QCOMPARE(root.keys(), real.keys());
        QVERIFY(root.value(QStringLiteral("data")) != real.value(QStringLiteral("data")));
    }
    // Other endpoints answer as usual (unless the rule covers all of them).
    if (!rule.startsWith(QLatin1Char('*')))
        QCOMPARE(HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/search"),
                                               { { "keywords", "集" } }))
                     .json()
                     .value(QStringLiteral("errcode"))
                     .toInt(),
                 rule.startsWith(QLatin1String("search=")) && expect != QLatin1String("garbage")
                     ? 1
                     : 0);
}

void TestServiceStreams::countedFailureRecovers()
{
    const Song s = song(5);
    // "@2" fails the first two requests; the third is served normally with the full file.
    QVERIFY(m_service.setFaults({ { "fail", "stream=http500@2" } }));
    QCOMPARE(HttpFetch::get(QUrl(s.url)).status, 500);
    QCOMPARE(HttpFetch::get(QUrl(s.url)).status, 500);
    const Fetched third = HttpFetch::get(QUrl(s.url));
    QCOMPARE(third.status, 200);
    QVERIFY(third.body == s.bytes);
}

void TestServiceStreams::hangingEndpoint()
{
    QVERIFY(m_service.setFaults({ { "fail", "top/playlist=hang" } }));
    // An 800 ms client timeout has to give up on the hanging endpoint, while other endpoints keep
    // answering.
    const Fetched f = HttpFetch::get(
        HttpFetch::url(m_service.baseUrl(), QStringLiteral("/top/playlist")), {}, 800);
    QVERIFY(f.timedOut);
    QCOMPARE(
        HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/top/song"))).status,
        200);
}

void TestServiceStreams::badAdminSettingsRefused()
{
    // The refusals cover an unknown endpoint, an unknown action, a non-numeric rate and an unknown
    // setting. Each one must make setFaults return false.
    QVERIFY(!m_service.setFaults({ { "fail", "nosuch/endpoint=http500" } }));
    QVERIFY(!m_service.setFaults({ { "fail", "search=explode" } }));
    QVERIFY(!m_service.setFaults({ { "stream-rate", "fast" } }));
    QVERIFY(!m_service.setFaults({ { "colour", "blue" } }));
    // Nothing of the refused settings took effect.
    QCOMPARE(
        HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/search/hot"))).status,
        200);
}

void TestServiceStreams::commandLineFaults()
{
    // A second process takes the same faults as command-line flags; it runs beside the shared
    // service.
    ServiceProcess faulty({ QStringLiteral("--stream-cut-after"), QStringLiteral("50000"),
                            QStringLiteral("--fail"), QStringLiteral("top/song=http500"),
                            QStringLiteral("--delay"), QStringLiteral("search/hot=600") });
    QVERIFY2(faulty.start(), qPrintable(faulty.errorString()));
    QCOMPARE(HttpFetch::get(HttpFetch::url(faulty.baseUrl(), QStringLiteral("/top/song"))).status,
             500);
    QVERIFY(
        HttpFetch::get(HttpFetch::url(faulty.baseUrl(), QStringLiteral("/search/hot"))).elapsedMs
        >= 550);
    // The hash is taken from the main service; both processes serve the same shared catalogue.
    const QString hash = song(0).hash;
    const Fetched cut = HttpFetch::get(
        QUrl(faulty.baseUrl() + QStringLiteral("/stream/") + hash + QStringLiteral(".mp3")));
    QCOMPARE(cut.body.size(), 50000);
    // The announced length stays that of the whole file while only 50000 bytes arrive.
    QVERIFY(cut.header("content-length").toLongLong() > 50000);

    // A misspelled endpoint in --fail must stop the start, and the error must name it.
    ServiceProcess typo({ QStringLiteral("--fail"), QStringLiteral("serch=http500") });
    QVERIFY(!typo.start());
    QVERIFY(typo.errorString().contains(QStringLiteral("serch")));
}

void TestServiceStreams::updateOfferBothWays()
{
    const QUrl check
        = HttpFetch::url(m_service.baseUrl(), QStringLiteral("/app/checkupdate"),
                         { { "platform", "windows" }, { "current_version", "0.5.6" } });
    const QJsonObject none = HttpFetch::get(check).json();
    QCOMPARE(jsonAt(none, QStringLiteral("data.latest_version")).toString(),
             QStringLiteral("0.5.6"));
    QVERIFY(jsonAt(none, QStringLiteral("data.download_url")).toString().isEmpty());

    // An empty file path makes the service offer an installer of its own, larger than 1 MB, whose
    // MD5 is checked against the offer.
    QVERIFY(m_service.setUpdate(QStringLiteral("0.6.0"), QString(), QStringLiteral("新版本说明")));
    const QJsonObject offer = HttpFetch::get(check).json();
    QCOMPARE(jsonAt(offer, QStringLiteral("data.latest_version")).toString(),
             QStringLiteral("0.6.0"));
    QCOMPARE(jsonAt(offer, QStringLiteral("data.release_notes")).toString(),
             QStringLiteral("新版本说明"));
    const QString url = jsonAt(offer, QStringLiteral("data.download_url")).toString();
    QVERIFY(url.startsWith(m_service.baseUrl() + QStringLiteral("/app/download/")));
    const Fetched download = HttpFetch::get(QUrl(url));
    QCOMPARE(download.status, 200);
    QVERIFY(download.body.size() > 1000000);
    QCOMPARE(QString::fromLatin1(
                 QCryptographicHash::hash(download.body, QCryptographicHash::Md5).toHex()),
             jsonAt(offer, QStringLiteral("data.md5")).toString());

    // A given file is served as it is.
    QTemporaryFile installer;
    QVERIFY(installer.open());
    installer.write(QByteArray(70000, 'x'));
    installer.flush();
    QVERIFY(m_service.setUpdate(QStringLiteral("1.0"), installer.fileName()));
    const QJsonObject second = HttpFetch::get(check).json();
    QCOMPARE(
        jsonAt(second, QStringLiteral("data.md5")).toString(),
        QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(70000, 'x'), QCryptographicHash::Md5).toHex()));
    QCOMPARE(HttpFetch::get(QUrl(jsonAt(second, QStringLiteral("data.download_url")).toString()))
                 .body.size(),
             70000);

    ServiceProcess fromCommandLine({ QStringLiteral("--update-version"), QStringLiteral("2.0.1"),
                                     QStringLiteral("--update-file"), installer.fileName() });
    QVERIFY2(fromCommandLine.start(), qPrintable(fromCommandLine.errorString()));
    const QJsonObject third
        = HttpFetch::get(
              HttpFetch::url(fromCommandLine.baseUrl(), QStringLiteral("/app/checkupdate"),
                             { { "platform", "windows" }, { "current_version", "0.5.6" } }))
              .json();
    QCOMPARE(jsonAt(third, QStringLiteral("data.latest_version")).toString(),
             QStringLiteral("2.0.1"));
}

void TestServiceStreams::updateOfferIsSigned()
{
    QTemporaryDir dir;
    const TestSigningKey key = TestSigningKey::generate();
    const QString keyFile = dir.filePath(QStringLiteral("update-key.pem"));
    QVERIFY(key.writePrivateKey(keyFile));
    const QString installer = dir.filePath(QStringLiteral("setup.exe"));
    const QByteArray bytes(70000, 's');
    {
        QFile file(installer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ServiceProcess signing({ QStringLiteral("--update-version"), QStringLiteral("2.0.1"),
                             QStringLiteral("--update-file"), installer,
                             QStringLiteral("--update-key"), keyFile });
    QVERIFY2(signing.start(), qPrintable(signing.errorString()));
    const QJsonObject offer
        = HttpFetch::get(
              HttpFetch::url(signing.baseUrl(), QStringLiteral("/app/checkupdate"),
                             { { "platform", "windows" }, { "current_version", "0.5.6" } }))
              .json();
    // Ed25519 signatures are deterministic.
    const QByteArray signature
        = jsonAt(offer, QStringLiteral("data.signature")).toString().toLatin1();
    // Because the signature is deterministic, the service's signature can be compared byte for
    // byte with one made locally with the same key.
    QCOMPARE(QByteArray::fromBase64(signature), key.sign(bytes));
    const QString url = jsonAt(offer, QStringLiteral("data.download_url")).toString();
    const Fetched file = HttpFetch::get(QUrl(url + QStringLiteral(".sig")));
    QCOMPARE(file.status, 200);
    // The .sig file holds the same Base64 text followed by a newline.
    QCOMPARE(file.body, signature + '\n');

    // Without a key nothing is signed.
    QVERIFY(m_service.setUpdate(QStringLiteral("1.0"), installer));
    const QJsonObject unsigned_
        = HttpFetch::get(
              HttpFetch::url(m_service.baseUrl(), QStringLiteral("/app/checkupdate"),
                             { { "platform", "windows" }, { "current_version", "0.5.6" } }))
              .json();
    QVERIFY(jsonAt(unsigned_, QStringLiteral("data.signature")).isUndefined());
    const QString unsignedUrl = jsonAt(unsigned_, QStringLiteral("data.download_url")).toString();
    QCOMPARE(HttpFetch::get(QUrl(unsignedUrl + QStringLiteral(".sig"))).status, 404);

    // A file that holds no private key stops the start.
    ServiceProcess broken({ QStringLiteral("--update-key"), installer });
    QVERIFY(!broken.start());
    QVERIFY2(broken.errorString().contains(QLatin1String("no Ed25519 private key")),
             qPrintable(broken.errorString()));
}

void TestServiceStreams::stopsCleanlyOnSigterm()
{
    // Mid-stream, too.
    QVERIFY(m_service.setFaults({ { "stream-rate", "20000" } }));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_service.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /api/stream/" + song(0).hash.toLatin1() + ".mp3 HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(socket.waitForReadyRead(5000));
    QVERIFY(m_service.stop());
    QVERIFY(!m_service.isRunning());
}

QTEST_MAIN(TestServiceStreams)
#include "tst_servicestreams.moc"
