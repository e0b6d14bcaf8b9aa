// Accounts on the music service: SMS codes, the two logins, renewal, and the
// session endpoints refusing wrong or expired tokens.
#include "httpfetch.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

using Query = QList<QPair<QString, QString>>;

namespace {

// Outcome of a code login, with the userid kept as decimal text so it can be sent straight back as
// a query field. Both members are empty when the code could not be sent.
struct Login
{
    QString token;
    QString userid;
};

// Success is status 1 in the reply JSON. A reply that is not JSON parses to an empty object, reads
// as status 0 and never succeeds.
bool succeeded(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("status")).toInt() == 1;
}

// Stricter than "not succeeded": a refusal also needs a nonzero error_code and a nonempty message.
// An empty or unparsable reply therefore counts as neither succeeded nor refused.
bool refused(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("status")).toInt() != 1
        && reply.value(QStringLiteral("error_code")).toInt() != 0
        && !reply.value(QStringLiteral("message")).toString().isEmpty();
}

} // namespace

class TestServiceAccounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void smsLogin();
    void wrongCodeRefused();
    void codeIsSingleUseAndGuessingIsCut();
    void badMobileRefused();
    void codeExpires();
    void passwordLogin();
    void renewalReplacesToken();
    void expiredTokenRefused();
    void sessionEndpoints_data();
    void sessionEndpoints();
    void playlistPaging();
    void otherUsersPlaylistRefused();
    void secretsStayOutOfTheLog();

private:
    // Sends the fields as query parameters of an empty-body POST to the shared service. A request
    // that fails or times out yields an empty object.
    QJsonObject post(const QString &path, const Query &query)
    {
        return HttpFetch::post(HttpFetch::url(m_service.baseUrl(), path, query)).json();
    }
    Login smsLogin(ServiceProcess &service, const QString &mobile);

    ServiceProcess m_service;
    // Tests append to this list as they obtain tokens. secretsStayOutOfTheLog checks it last, so
    // it only sees what the earlier slots added.
    QStringList m_secrets; // tokens and passwords that must never be logged
};

// One process serves every test except codeExpires and expiredTokenRefused, which start their own.
// The demo password is recorded as a secret before any test runs.
void TestServiceAccounts::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_secrets.append(m_service.demoPassword());
}

// Takes the service as a parameter so the short-lived processes can use it too. The token is
// recorded even if login was refused, and an empty one would then fail the secrets check at the
// end.
Login TestServiceAccounts::smsLogin(ServiceProcess &service, const QString &mobile)
{
    const QJsonObject sent
        = HttpFetch::post(HttpFetch::url(service.baseUrl(), QStringLiteral("/captcha/sent"),
                                         { { "mobile", mobile } }))
              .json();
    if (!succeeded(sent))
        return {};
    const QString code = service.waitForSmsCode(mobile);
    const QJsonObject reply
        = HttpFetch::post(HttpFetch::url(service.baseUrl(), QStringLiteral("/login/cellphone"),
                                         { { "mobile", mobile }, { "code", code } }))
              .json();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    Login login { data.value(QStringLiteral("token")).toString(),
                  QString::number(data.value(QStringLiteral("userid")).toInteger()) };
    m_secrets.append(login.token);
    return login;
}

void TestServiceAccounts::smsLogin()
{
    QVERIFY(succeeded(post(QStringLiteral("/captcha/sent"), { { "mobile", "13800138000" } })));
    // /captcha/sent does not return the code; the test gets it from the process wrapper and
    // expects exactly six digits.
    const QString code = m_service.waitForSmsCode(QStringLiteral("13800138000"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch());
    const QJsonObject reply = post(QStringLiteral("/login/cellphone"),
                                   { { "mobile", "13800138000" }, { "code", code } });
    QVERIFY(succeeded(reply));
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The token must be exactly 64 lowercase hex characters, and the userid a positive JSON
    // number.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                .match(data.value(QStringLiteral("token")).toString())
                .hasMatch());
    QVERIFY(data.value(QStringLiteral("userid")).isDouble());
    QVERIFY(data.value(QStringLiteral("userid")).toInteger() > 0);
    QVERIFY(!data.value(QStringLiteral("nickname")).toString().isEmpty());
    QVERIFY(data.value(QStringLiteral("pic")).toString().startsWith(m_service.baseUrl()));
    QVERIFY(data.value(QStringLiteral("is_vip")).isDouble());
    QVERIFY(data.value(QStringLiteral("vip_type")).isDouble());
    QVERIFY(!data.value(QStringLiteral("vip_token")).toString().isEmpty());
    m_secrets.append(data.value(QStringLiteral("token")).toString());

    // The same number logs in to the same account again.
    const Login again = smsLogin(m_service, QStringLiteral("13800138000"));
    QCOMPARE(again.userid, QString::number(data.value(QStringLiteral("userid")).toInteger()));
    // Logging in again must issue a fresh token rather than reuse the first one.
    QVERIFY(again.token != data.value(QStringLiteral("token")).toString());
}

void TestServiceAccounts::wrongCodeRefused()
{
    QVERIFY(succeeded(post(QStringLiteral("/captcha/sent"), { { "mobile", "13900000001" } })));
    const QString code = m_service.waitForSmsCode(QStringLiteral("13900000001"));
    // Builds a six-digit value that surely differs from the real code: 000000, or 111111 when the
    // real code is 000000.
    const QString wrong
        = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    const QJsonObject reply = post(QStringLiteral("/login/cellphone"),
                                   { { "mobile", "13900000001" }, { "code", wrong } });
    QVERIFY(refused(reply));
    // The refusal message is compared as exact text, and any data object must be absent or empty.
    QCOMPARE(reply.value(QStringLiteral("message")).toString(), QStringLiteral("验证码错误"));
    QVERIFY(!reply.contains(QStringLiteral("data"))
            || reply.value(QStringLiteral("data")).toObject().isEmpty());
    // One wrong try does not spend the code.
    QVERIFY(succeeded(post(QStringLiteral("/login/cellphone"),
                           { { "mobile", "13900000001" }, { "code", code } })));
}

// The first half checks that a code used once is refused on reuse. The second half checks that a
// run of wrong guesses makes even the right code fail.
void TestServiceAccounts::codeIsSingleUseAndGuessingIsCut()
{
    const QString mobile = QStringLiteral("13900000002");
    QVERIFY(succeeded(post(QStringLiteral("/captcha/sent"), { { "mobile", mobile } })));
    QString code = m_service.waitForSmsCode(mobile);
    QVERIFY(succeeded(
        post(QStringLiteral("/login/cellphone"), { { "mobile", mobile }, { "code", code } })));
    QVERIFY(refused(
        post(QStringLiteral("/login/cellphone"), { { "mobile", mobile }, { "code", code } })));

    QVERIFY(succeeded(post(QStringLiteral("/captcha/sent"), { { "mobile", mobile } })));
    // Waits until the log shows a second code for this number before reading it, so the read
    // follows the new send.
    QTRY_VERIFY(m_service.log().count("SMS code for 13900000002") == 2);
    code = m_service.waitForSmsCode(mobile);
    const QString wrong
        = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    // Five wrong tries in a row. After them the correct code must be refused, whereas
    // wrongCodeRefused shows that one wrong try leaves it usable.
    for (int i = 0; i < 5; ++i)
        QVERIFY(refused(
            post(QStringLiteral("/login/cellphone"), { { "mobile", mobile }, { "code", wrong } })));
    const QJsonObject late
        = post(QStringLiteral("/login/cellphone"), { { "mobile", mobile }, { "code", code } });
    QVERIFY(refused(late));
}

void TestServiceAccounts::badMobileRefused()
{
    // Each value breaks the form the service accepts: too short, ten digits, eleven digits
    // starting with 2, twelve digits, or a letter at the end.
    for (const char *mobile :
         { "12345", "1380013800", "23800138000", "138001380001", "1380013800a" }) {
        const QJsonObject reply = post(QStringLiteral("/captcha/sent"), { { "mobile", mobile } });
        QVERIFY2(refused(reply), mobile);
    }
    QVERIFY(refused(post(QStringLiteral("/captcha/sent"), {})));
    // Refused numbers must not have produced a code; only 12345 is looked up in the log.
    QVERIFY(!m_service.log().contains("SMS code for 12345"));
}

void TestServiceAccounts::codeExpires()
{
    // A separate process with a one-second code lifetime, so the shared service's codes are
    // unaffected.
    ServiceProcess shortLived({ QStringLiteral("--sms-code-ttl"), QStringLiteral("1") });
    QVERIFY2(shortLived.start(), qPrintable(shortLived.errorString()));
    const QUrl sent = HttpFetch::url(shortLived.baseUrl(), QStringLiteral("/captcha/sent"),
                                     { { "mobile", "13700000000" } });
    QVERIFY(succeeded(HttpFetch::post(sent).json()));
    const QString code = shortLived.waitForSmsCode(QStringLiteral("13700000000"));
    // The lifetime text in the log confirms the flag took effect before the wait depends on it.
    QVERIFY(shortLived.log().contains("(valid for 1 s)"));
    // The code's lifetime itself has to pass.
    QTest::qWait(1500);
    // After 1500 ms, half a second past the lifetime, the code must be refused with error code
    // 20011.
    const QJsonObject reply
        = HttpFetch::post(HttpFetch::url(shortLived.baseUrl(), QStringLiteral("/login/cellphone"),
                                         { { "mobile", "13700000000" }, { "code", code } }))
              .json();
    QVERIFY(refused(reply));
    QCOMPARE(reply.value(QStringLiteral("error_code")).toInt(), 20011);
}

void TestServiceAccounts::passwordLogin()
{
    const QJsonObject good
        = post(QStringLiteral("/login"),
               { { "username", m_service.demoUser() }, { "password", m_service.demoPassword() } });
    QVERIFY(succeeded(good));
    // The demo account must report is_vip equal to 1, not just any number as in smsLogin.
    QCOMPARE(jsonAt(good, QStringLiteral("data.is_vip")).toInt(), 1);
    m_secrets.append(jsonAt(good, QStringLiteral("data.token")).toString());

    const QJsonObject wrong
        = post(QStringLiteral("/login"),
               { { "username", m_service.demoUser() }, { "password", "wrong" } });
    QVERIFY(refused(wrong));
    QCOMPARE(wrong.value(QStringLiteral("error_code")).toInt(), 20014);
    QVERIFY(refused(post(QStringLiteral("/login"),
                         { { "username", "nobody" }, { "password", m_service.demoPassword() } })));
    // A request with no password field is refused just like a wrong password.
    QVERIFY(refused(post(QStringLiteral("/login"), { { "username", m_service.demoUser() } })));

    // Fields may also come as a form body.
    const QByteArray form = "username=" + QUrl::toPercentEncoding(m_service.demoUser())
        + "&password=" + QUrl::toPercentEncoding(m_service.demoPassword());
    // The URL has no query here, so login can only succeed if the service reads the form body that
    // HttpFetch::post labels as form fields.
    const Fetched byForm
        = HttpFetch::post(QUrl(m_service.baseUrl() + QStringLiteral("/login")), 30000, form);
    QVERIFY(succeeded(byForm.json()));
    m_secrets.append(jsonAt(byForm.json(), QStringLiteral("data.token")).toString());
}

void TestServiceAccounts::renewalReplacesToken()
{
    // Renewal posts the current token and userid and must return a different token for the same
    // user. The old token is then expected to fail on both /login/token and /user/detail.
    const Login first = smsLogin(m_service, QStringLiteral("13600000000"));
    QVERIFY(!first.token.isEmpty());
    const QJsonObject renewed = post(QStringLiteral("/login/token"),
                                     { { "token", first.token }, { "userid", first.userid } });
    QVERIFY(succeeded(renewed));
    const QString second = jsonAt(renewed, QStringLiteral("data.token")).toString();
    m_secrets.append(second);
    QVERIFY(!second.isEmpty() && second != first.token);
    QCOMPARE(QString::number(jsonAt(renewed, QStringLiteral("data.userid")).toInteger()),
             first.userid);

    // The replaced token is stale now; the new one works.
    const QJsonObject stale = post(QStringLiteral("/login/token"),
                                   { { "token", first.token }, { "userid", first.userid } });
    QVERIFY(refused(stale));
    QCOMPARE(stale.value(QStringLiteral("error_code")).toInt(), 20018);
    QVERIFY(refused(post(QStringLiteral("/user/detail"),
                         { { "token", first.token }, { "userid", first.userid } })));
    QVERIFY(succeeded(
        post(QStringLiteral("/user/detail"), { { "token", second }, { "userid", first.userid } })));
    // A token only counts for its own user.
    QVERIFY(refused(
        post(QStringLiteral("/login/token"), { { "token", second }, { "userid", "10000001" } })));
}

void TestServiceAccounts::expiredTokenRefused()
{
    // Token lifetime of 1 s; the 2100 ms wait is more than twice that before renewal is tried.
    ServiceProcess shortLived({ QStringLiteral("--token-ttl"), QStringLiteral("1") });
    QVERIFY2(shortLived.start(), qPrintable(shortLived.errorString()));
    const Login login = smsLogin(shortLived, QStringLiteral("13500000000"));
    QVERIFY(!login.token.isEmpty());
    // The token's lifetime itself has to pass.
    QTest::qWait(2100);
    const QJsonObject reply
        = HttpFetch::post(HttpFetch::url(shortLived.baseUrl(), QStringLiteral("/login/token"),
                                         { { "token", login.token }, { "userid", login.userid } }))
              .json();
    QVERIFY(refused(reply));
    QCOMPARE(reply.value(QStringLiteral("message")).toString(),
             QStringLiteral("登录已过期，请重新登录"));
}

void TestServiceAccounts::sessionEndpoints_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("extra"); // key=value pairs after token and userid
    QTest::addColumn<QString>("field"); // present on success
    // field is a jsonAt path that must resolve on success. For example, data.songs.0.hash needs a
    // non-empty songs array.
    QTest::addRow("user detail") << "/user/detail" << QStringList {} << "data.province";
    QTest::addRow("user playlists") << "/user/playlist" << QStringList { "page=1", "pagesize=20" }
                                    << "data.info.0.global_collection_id";
    // In sessionEndpoints the id value OWN is replaced by collection_3_<userid>_1_0 for the user
    // who just logged in.
    QTest::addRow("playlist tracks")
        << "/playlist/track/all" << QStringList { "id=OWN", "page=1", "pagesize=30" }
        << "data.songs.0.hash";
}

void TestServiceAccounts::sessionEndpoints()
{
    QFETCH(QString, path);
    QFETCH(QStringList, extra);
    QFETCH(QString, field);
    const Login login = smsLogin(m_service, QStringLiteral("13300000000"));
    // A null QString leaves the field out, while an empty one sends it with no value. The last
    // three checks use this to test a missing token, a missing userid and a blank token
    // separately.
    auto ask = [&](const QString &token, const QString &userid) {
        Query q;
        if (!token.isNull())
            q.append({ QStringLiteral("token"), token });
        if (!userid.isNull())
            q.append({ QStringLiteral("userid"), userid });
        for (const QString &kv : extra) {
            // The text after the first '=' is the value and the text before it is the key;
            // "pagesize=20" gives pagesize and 20.
            QString value = kv.section(QLatin1Char('='), 1);
            if (value == QLatin1String("OWN"))
                value = QStringLiteral("collection_3_%1_1_0").arg(login.userid);
            q.append({ kv.section(QLatin1Char('='), 0, 0), value });
        }
        return post(path, q);
    };
    const QJsonObject good = ask(login.token, login.userid);
    QVERIFY(succeeded(good));
    QVERIFY2(!jsonAt(good, field).isUndefined(), qPrintable(field));

    QString wrongToken = login.token;
    // Changes only the first character, keeping the length and the hex form: 'a' becomes 'b',
    // anything else becomes 'a'.
    wrongToken[0] = wrongToken[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    QVERIFY(refused(ask(wrongToken, login.userid)));
    // A valid token paired with another userid must be refused as well.
    QVERIFY(refused(ask(login.token, QStringLiteral("10000001"))));
    QVERIFY(refused(ask(QString(), login.userid)));
    QVERIFY(refused(ask(login.token, QString())));
    QVERIFY(refused(ask(QStringLiteral(""), login.userid)));
}

void TestServiceAccounts::playlistPaging()
{
    const Login login = smsLogin(m_service, QStringLiteral("13200000000"));
    QList<int> sizes;
    for (int page = 1; page <= 3; ++page) {
        const QJsonObject reply = post(QStringLiteral("/user/playlist"),
                                       { { "token", login.token },
                                         { "userid", login.userid },
                                         { "page", QString::number(page) },
                                         { "pagesize", "20" } });
        // A new account is expected to hold 23 playlists. Pages of 20 give 20, 3 and then an empty
        // third page, while list_count stays the total on every page.
        QCOMPARE(jsonAt(reply, QStringLiteral("data.list_count")).toInt(), 23);
        sizes.append(int(jsonAt(reply, QStringLiteral("data.info")).toArray().size()));
    }
    QCOMPARE(sizes, (QList<int> { 20, 3, 0 }));

    // Same id form as OWN in sessionEndpoints; its 36 songs in pages of 30 come back as 30, then
    // 6.
    const QString liked = QStringLiteral("collection_3_%1_1_0").arg(login.userid);
    QList<int> trackPages;
    for (int page = 1; page <= 2; ++page) {
        const QJsonObject reply = post(QStringLiteral("/playlist/track/all"),
                                       { { "id", liked },
                                         { "token", login.token },
                                         { "userid", login.userid },
                                         { "page", QString::number(page) },
                                         { "pagesize", "30" } });
        QCOMPARE(jsonAt(reply, QStringLiteral("data.count")).toInt(), 36);
        trackPages.append(int(jsonAt(reply, QStringLiteral("data.songs")).toArray().size()));
    }
    QCOMPARE(trackPages, (QList<int> { 30, 6 }));
}

void TestServiceAccounts::otherUsersPlaylistRefused()
{
    const Login a = smsLogin(m_service, QStringLiteral("13100000001"));
    const Login b = smsLogin(m_service, QStringLiteral("13100000002"));
    // An id built from A's userid, requested with B's valid session, must fail with error code
    // 20020.
    const QString listOfA = QStringLiteral("collection_3_%1_2_0").arg(a.userid);
    const Query asB { { "id", listOfA }, { "token", b.token }, { "userid", b.userid } };
    const QJsonObject reply = post(QStringLiteral("/playlist/track/all"), asB);
    QVERIFY(refused(reply));
    QCOMPARE(reply.value(QStringLiteral("error_code")).toInt(), 20020);
    // Without a session a user's list is not public either.
    const Fetched anonymous = HttpFetch::get(HttpFetch::url(
        m_service.baseUrl(), QStringLiteral("/playlist/track/all"), { { "id", listOfA } }));
    // A GET with only the id and no token or userid must also be refused.
    QVERIFY(refused(anonymous.json()));
}

void TestServiceAccounts::secretsStayOutOfTheLog()
{
    // Reads the whole log once, after every other slot has run, since QtTest runs slots in
    // declaration order and this one is last.
    const QByteArray log = m_service.log();
    QVERIFY(log.contains("POST /api/login/cellphone"));
    // More than three secrets shows that the earlier tests ran and recorded their tokens.
    QVERIFY(m_secrets.size() > 3);
    for (const QString &secret : std::as_const(m_secrets)) {
        QVERIFY(!secret.isEmpty());
        // Each secret is searched for as UTF-8 bytes anywhere in the raw log.
        QVERIFY2(!log.contains(secret.toUtf8()), "a token or password reached the log");
    }
    // Stops the shared service and requires stop to report success.
    QVERIFY(m_service.stop());
}

QTEST_MAIN(TestServiceAccounts)
#include "tst_serviceaccounts.moc"
