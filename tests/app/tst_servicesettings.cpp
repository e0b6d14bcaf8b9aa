#include "app/servicerequest.h"
#include "app/servicesettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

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
    void songAddressUsesPlainHttp();

private:
    void writeSettings(const QString &base, const QString &room);
};

void TestServiceSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestServiceSettings::init()
{
    qunsetenv("MIRELO_SERVICE_BASE");
    qunsetenv("MIRELO_ROOM_SERVER");
    QFile::remove(ServiceSettings::settingsFilePath());
    ServiceSettings::reload();
}

void TestServiceSettings::writeSettings(const QString &base, const QString &room)
{
    QSettings file(ServiceSettings::settingsFilePath(), QSettings::IniFormat);
    if (!base.isNull())
        file.setValue(QStringLiteral("service/base"), base);
    if (!room.isNull())
        file.setValue(QStringLiteral("service/roomServer"), room);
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

    const QString defBase = QString::fromLatin1(ServiceSettings::defaultServiceBase);
    const QString defRoom = QString::fromLatin1(ServiceSettings::defaultRoomServer);
    const QString none;

    QTest::addRow("defaults") << none << none << none << none << defBase << defRoom;
    QTest::addRow("from file") << "https://music.example.org/api"
                               << "wss://rooms.example.org" << none << none
                               << "https://music.example.org/api"
                               << "wss://rooms.example.org";
    QTest::addRow("environment wins") << "https://music.example.org/api"
                                      << "wss://rooms.example.org"
                                      << "http://127.0.0.1:4000/api/"
                                      << "ws://127.0.0.1:4001"
                                      << "http://127.0.0.1:4000/api"
                                      << "ws://127.0.0.1:4001";
    QTest::addRow("nonsense in file") << "not a url at all"
                                      << "ftp://rooms" << none << none << defBase << defRoom;
    QTest::addRow("wrong scheme in env") << none << none << "ws://127.0.0.1:1/api"
                                         << "http://127.0.0.1:2" << defBase << defRoom;
}

void TestServiceSettings::addresses()
{
    QFETCH(QString, fileBase);
    QFETCH(QString, fileRoom);
    QFETCH(QString, envBase);
    QFETCH(QString, envRoom);
    QFETCH(QString, base);
    QFETCH(QString, room);

    writeSettings(fileBase, fileRoom);
    if (!envBase.isNull())
        qputenv("MIRELO_SERVICE_BASE", envBase.toUtf8());
    if (!envRoom.isNull())
        qputenv("MIRELO_ROOM_SERVER", envRoom.toUtf8());
    ServiceSettings::reload();

    QCOMPARE(ServiceSettings::serviceBase(), base);
    QCOMPARE(ServiceSettings::roomServer(), room);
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
}

void TestServiceSettings::queryValuesTravelWhole()
{
    QFETCH(QString, keyword);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("keywords"), keyword);
    query.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
    const QUrl url = ServiceRequest::endpoint(QStringLiteral("/search"), query);

    // A server splits the query on '&' and '=' and decodes each part, turning '+' into a space.
    const QStringList pairs = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    QCOMPARE(pairs.size(), 2);
    const QStringList kv = pairs.first().split(QLatin1Char('='));
    QCOMPARE(kv.size(), 2);
    QByteArray raw = kv.at(1).toLatin1();
    raw.replace('+', ' ');
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(raw)), keyword);
    QCOMPARE(url.path(), QStringLiteral("/api/search"));
}

void TestServiceSettings::headersPerFamily()
{
    const QNetworkRequest plain = ServiceRequest::get(QStringLiteral("/search/hot"));
    QVERIFY(!plain.hasRawHeader("User-Agent"));

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("13800000000"));
    const QNetworkRequest account = ServiceRequest::post(QStringLiteral("/captcha/sent"), query);
    QCOMPARE(account.header(QNetworkRequest::UserAgentHeader).toByteArray(),
             QByteArray("MyApp/1.0"));
    QCOMPARE(account.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(QUrlQuery(account.url()).queryItemValue(QStringLiteral("mobile")),
             QStringLiteral("13800000000"));

    const QNetworkRequest updater
        = ServiceRequest::get(ServiceSettings::updateCheckUrl(), ServiceRequest::Agent::Updater);
    QCOMPARE(updater.header(QNetworkRequest::UserAgentHeader).toByteArray(),
             QByteArray("MireloMusic/" MIRELO_VERSION));
}

void TestServiceSettings::songAddressUsesPlainHttp()
{
    qputenv("MIRELO_SERVICE_BASE", "https://music.example.org:8443/api");
    ServiceSettings::reload();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hash"), QStringLiteral("ABC"));
    const QUrl url = ServiceRequest::songUrlEndpoint(query);
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("music.example.org"));
    QCOMPARE(url.path(), QStringLiteral("/api/song/url"));
}

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
