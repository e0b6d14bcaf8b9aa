/*
 * Drives UserManager against a scripted HTTP server to check password and phone login, captcha
 * requests, token renewal with its retries, and logout. init() gives every test its own
 * AccountFixture. Each test sets that fixture's server replies per path before calling the manager
 * and inspects the recorded requests afterwards. SignalLog is connected before the call under
 * test, so each test checks the exact order of emitted signals as well as the last message and
 * success flag. Tests that need a session start from loggedIn(), whose own login signals are not
 * recorded because the log is attached after it.
 */
#include "accountfixture.h"
#include "logcapture.h"
#include "secretstoremodes.h"

namespace {

// Chooses which of the two login calls a data row exercises; each one has its own endpoint and
// query keys in loginReplies.
enum class Login { Password, Phone };

// Names of the manager's signals in emission order.
class SignalLog : public QObject
{
public:
    // Every connection uses the log as its context object, so recording stops when the log leaves
    // scope at the end of a test.
    explicit SignalLog(UserManager *manager)
    {
        // Builds a slot that only appends a name. The captured pointer refers to a string literal,
        // which lives for the whole program, so the inner lambda can keep it.
        const auto record = [this](const char *name) {
            return [this, name] { names << QString::fromLatin1(name); };
        };
        connect(manager, &UserManager::loginStatusChanged, this, record("loginStatus"));
        connect(manager, &UserManager::userInfoUpdated, this, record("userInfo"));
        connect(manager, &UserManager::isLoadingChanged, this, record("isLoading"));
        connect(manager, &UserManager::loginSuccess, this, record("loginSuccess"));
        // Failures also keep their text, so tests can check its prefix and make sure no
        // credentials appear in it.
        connect(manager, &UserManager::loginFailed, this, [this](const QString &error) {
            names << QStringLiteral("loginFailed");
            message = error;
        });
        // captchaSent and tokenRefreshResult both write ok and the last one to fire wins, so each
        // test looks at only one of them.
        connect(manager, &UserManager::captchaSent, this, [this](bool success, const QString &msg) {
            names << QStringLiteral("captchaSent");
            ok = success;
            message = msg;
        });
        connect(manager, &UserManager::tokenRefreshResult, this, [this](bool success) {
            names << QStringLiteral("tokenRefresh");
            ok = success;
        });
    }
    // Kept in emission order; QTRY_COMPARE polls this list until the event loop has delivered the
    // asynchronous reply.
    QStringList names;
    // Overwritten by each loginFailed or captchaSent, so it holds only the latest text.
    QString message;
    // Stays false unless captchaSent or tokenRefreshResult reports success, which is why login
    // rows can expect false without ever touching it.
    bool ok = false;
};

// Contains an ampersand, so the decoded query value only matches if the request percent-encoded
// it; loginReplies also checks that failure text holds it neither raw nor encoded.
const QString secretPassword = QStringLiteral("pa55-Word&secret");

} // namespace

// Lets Login be used as a QTest data column type.
Q_DECLARE_METATYPE(Login)

class TestUserManager : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around every test function and every data row, so no row
    // sees replies or recorded requests from another.
    void init() { m_fixture = std::make_unique<AccountFixture>(); }
    void cleanup() { m_fixture.reset(); }
    void startsLoggedOut();
    void loginReplies_data();
    void loginReplies();
    void emptyInputsSendNothing_data();
    void emptyInputsSendNothing();
    void captchaReplies_data();
    void captchaReplies();
    void loginFields_data();
    void loginFields();
    void renewalReplies_data();
    void renewalReplies();
    void renewalWhileLoggedOut();
    void failedRenewalIsRetried();
    void logout();

private:
    ScriptedHttpServer &server() { return m_fixture->server(); }
    std::unique_ptr<UserManager> loggedIn();

    std::unique_ptr<AccountFixture> m_fixture;
};

// Returns a manager whose session was opened with token TOKEN-1 and VIP token VIP-1; the renewal
// tests rely on TOKEN-1 being the token that refreshToken sends.
std::unique_ptr<UserManager> TestUserManager::loggedIn()
{
    auto manager = AccountFixture::readyManager();
    m_fixture->logIn(
        *manager, AccountFixture::loginReply(QStringLiteral("TOKEN-1"), QStringLiteral("VIP-1")));
    return manager;
}

// A fresh manager shows the logged-out placeholder nickname and makes no request merely by being
// constructed.
void TestUserManager::startsLoggedOut()
{
    auto manager = AccountFixture::readyManager();
    QVERIFY(!manager->isLoggedIn());
    QCOMPARE(manager->nickname(), QStringLiteral("未登录"));
    QVERIFY(manager->userid().isEmpty());
    QVERIFY(!manager->isVip());
    QVERIFY(!manager->isLoading());
    QVERIFY(server().requests().isEmpty());
}

// Every reply shape runs for both login kinds, so both calls must share the same reply handling
// and error texts. An empty expected message means success. Messages are matched by prefix because
// network errors append text from the transport after the fixed part.
void TestUserManager::loginReplies_data()
{
    QTest::addColumn<Login>("kind");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QStringList>("signalNames");
    QTest::addColumn<QString>("message"); // a prefix of the failure message

    // Every failure clears the loading flag (the second isLoading) before loginFailed, and emits
    // neither loginStatus nor userInfo.
    const QStringList failed { "isLoading", "isLoading", "loginFailed" };
    for (const Login kind : { Login::Password, Login::Phone }) {
        const char *name = kind == Login::Password ? "password" : "phone";
        // On success the loading flag drops first, then the login status changes, then the profile
        // is announced, and loginSuccess comes last.
        QTest::addRow("%s: success", name)
            << kind << ScriptedReply::json(AccountFixture::loginReply(QStringLiteral("T")))
            << QStringList { "isLoading", "isLoading", "loginStatus", "userInfo", "loginSuccess" }
            << QString();
        QTest::addRow("%s: refused with a message", name)
            << kind
            << ScriptedReply::json(R"({"status":0,"error_code":20010,"message":"密码错误"})")
            << failed << QStringLiteral("密码错误");
        // Without a server message, the text is built from error_code, here 20010.
        QTest::addRow("%s: refused without a message", name)
            << kind << ScriptedReply::json(R"({"status":0,"error_code":20010})") << failed
            << QStringLiteral("登录失败 (错误码: 20010)");
        // A success status is not enough: data must carry both a token and a non-zero userid, so
        // this row and the next three share the incomplete-login message.
        QTest::addRow("%s: success without a token", name)
            << kind << ScriptedReply::json(R"({"status":1,"data":{"userid":7,"nickname":"x"}})")
            << failed << QStringLiteral("登录失败: 服务器未返回完整的登录信息");
        QTest::addRow("%s: success without a userid", name)
            << kind << ScriptedReply::json(R"({"status":1,"data":{"token":"T"}})") << failed
            << QStringLiteral("登录失败: 服务器未返回完整的登录信息");
        QTest::addRow("%s: success with userid 0", name)
            << kind << ScriptedReply::json(R"({"status":1,"data":{"token":"T","userid":0}})")
            << failed << QStringLiteral("登录失败: 服务器未返回完整的登录信息");
        QTest::addRow("%s: success without data", name)
            << kind << ScriptedReply::json(R"({"status":1})") << failed
            << QStringLiteral("登录失败: 服务器未返回完整的登录信息");
        // A reply without a status counts as a refusal, and the missing error_code shows as 0 in
        // the built message.
        QTest::addRow("%s: status missing", name)
            << kind << ScriptedReply::json(R"({"data":{"token":"T","userid":1}})") << failed
            << QStringLiteral("登录失败 (错误码: 0)");
        // Unparsable text and valid JSON that is not an object both give the format error.
        QTest::addRow("%s: not JSON", name) << kind << ScriptedReply::json("<html>502</html>")
                                            << failed << QStringLiteral("服务器返回数据格式错误");
        QTest::addRow("%s: JSON array", name) << kind << ScriptedReply::json("[]") << failed
                                              << QStringLiteral("服务器返回数据格式错误");
        // An HTTP 500 and a dropped connection both count as network errors, whatever the body
        // says.
        QTest::addRow("%s: HTTP error", name)
            << kind << ScriptedReply::json("{}", 500) << failed << QStringLiteral("网络错误: ");
        QTest::addRow("%s: connection dropped", name)
            << kind << ScriptedReply::drop() << failed << QStringLiteral("网络错误: ");
    }
}

void TestUserManager::loginReplies()
{
    QFETCH(Login, kind);
    QFETCH(ScriptedReply, reply);
    QFETCH(QStringList, signalNames);
    QFETCH(QString, message);

    auto manager = AccountFixture::readyManager();
    SignalLog log(manager.get());
    // The reply is scripted on the endpoint that matches the kind, and the sent request is read
    // back from that same path below.
    const QString path = kind == Login::Password ? QStringLiteral("/api/login")
                                                 : QStringLiteral("/api/login/cellphone");
    server().setReply(path, reply);
    // The user name holds a space, non-ASCII characters and an ampersand, so the decoded query
    // value below matches only if each was encoded.
    if (kind == Login::Password)
        manager->login(QStringLiteral("用户 a&b"), secretPassword);
    else
        manager->loginByPhone(QStringLiteral("13800138000"), QStringLiteral("5521"));
    // isLoading turns true inside the call itself, before any reply can be processed.
    QVERIFY(manager->isLoading());
    QTRY_COMPARE(log.names, signalNames);
    QVERIFY(!manager->isLoading());
    // The expected login state follows from the row: an empty message means the login succeeded.
    QCOMPARE(manager->isLoggedIn(), message.isEmpty());
    if (!message.isEmpty()) {
        QVERIFY2(log.message.startsWith(message), qPrintable(log.message));
        // The failure text must echo the password neither as typed nor in the percent-encoded form
        // used in the request URL.
        QVERIFY2(!log.message.contains(secretPassword), qPrintable(log.message));
        QVERIFY(
            !log.message.contains(QString::fromLatin1(QUrl::toPercentEncoding(secretPassword))));
    }

    const RecordedRequest sent = server().requests(path).first();
    QCOMPARE(sent.method, QByteArray("POST"));
    // A form content type is declared, yet the body stays empty and every field travels in the
    // query string; the checks below pin both.
    QVERIFY(sent.body.isEmpty());
    QCOMPARE(sent.headers.value("user-agent"), QByteArray("MyApp/1.0"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    if (kind == Login::Password) {
        // Comparing QStringLists is order-sensitive, so the keys must come out in exactly this
        // order.
        QCOMPARE(sent.queryKeys(), QStringList({ "username", "password" }));
        QCOMPARE(sent.queryValue(QStringLiteral("username")), QStringLiteral("用户 a&b"));
        QCOMPARE(sent.queryValue(QStringLiteral("password")), secretPassword);
    } else {
        QCOMPARE(sent.queryKeys(), QStringList({ "mobile", "code" }));
        QCOMPARE(sent.queryValue(QStringLiteral("code")), QStringLiteral("5521"));
    }
}

// Each row leaves one required argument empty. operation picks login, loginByPhone or sendCaptcha,
// and the expected message is compared in full, not by prefix.
void TestUserManager::emptyInputsSendNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("signalName");
    QTest::addColumn<QString>("message");

    QTest::addRow("no user name") << "login"
                                  << ""
                                  << "p"
                                  << "loginFailed"
                                  << "用户名或密码不能为空";
    QTest::addRow("no password") << "login"
                                 << "u"
                                 << ""
                                 << "loginFailed"
                                 << "用户名或密码不能为空";
    QTest::addRow("no mobile") << "phone"
                               << ""
                               << "1234"
                               << "loginFailed"
                               << "手机号或验证码不能为空";
    QTest::addRow("no code") << "phone"
                             << "13800138000"
                             << ""
                             << "loginFailed"
                             << "手机号或验证码不能为空";
    // sendCaptcha takes a single argument, so second is unused here.
    QTest::addRow("no mobile for the code") << "captcha"
                                            << ""
                                            << ""
                                            << "captchaSent"
                                            << "手机号不能为空";
}

void TestUserManager::emptyInputsSendNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, signalName);
    QFETCH(QString, message);

    auto manager = AccountFixture::readyManager();
    SignalLog log(manager.get());
    if (operation == QLatin1String("login"))
        manager->login(first, second);
    else if (operation == QLatin1String("phone"))
        manager->loginByPhone(first, second);
    else
        manager->sendCaptcha(first);
    // Plain QCOMPARE instead of QTRY: the rejection must already be signalled when the call
    // returns, and as the only signal, so the loading flag never toggled.
    QCOMPARE(log.names, QStringList { signalName });
    QCOMPARE(log.message, message);
    // For the captcha row the reported success is false; for the login rows ok was never written
    // and keeps its initial false.
    QVERIFY(!log.ok);
    QVERIFY(!manager->isLoading());
    QCOMPARE(m_fixture->pathsAfterRoundTrip(*manager),
             QStringList { QStringLiteral("/api/captcha/sent") });
}

// Success needs status 1 or an explicit error_code of 0; status 0 alone, or an empty object, is
// not a confirmation. A server message, when present, is passed through; otherwise a code-based or
// fixed text is used.
void TestUserManager::captchaReplies_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message"); // prefix

    QTest::addRow("sent") << ScriptedReply::json(R"({"status":1})") << true
                          << QStringLiteral("验证码已发送");
    // An explicit error_code of 0 counts as sent even though status is 0.
    QTest::addRow("status 0, error code 0") << ScriptedReply::json(R"({"status":0,"error_code":0})")
                                            << true << QStringLiteral("验证码已发送");
    QTest::addRow("no status, no code")
        << ScriptedReply::json("{}") << false << QStringLiteral("发送失败: 服务器未确认发送");
    QTest::addRow("status 0 without a code") << ScriptedReply::json(R"({"status":0})") << false
                                             << QStringLiteral("发送失败: 服务器未确认发送");
    // With no code, a server message still replaces the fixed unconfirmed text.
    QTest::addRow("status 0 with a message only")
        << ScriptedReply::json(R"({"status":0,"message":"稍后再试"})") << false
        << QStringLiteral("稍后再试");
    QTest::addRow("refused with a message")
        << ScriptedReply::json(R"({"status":0,"error_code":30768,"message":"发送太频繁"})") << false
        << QStringLiteral("发送太频繁");
    QTest::addRow("refused without a message")
        << ScriptedReply::json(R"({"status":0,"error_code":30768})") << false
        << QStringLiteral("发送失败 (错误码: 30768)");
    QTest::addRow("not JSON") << ScriptedReply::json("oops") << false
                              << QStringLiteral("服务器返回数据格式错误");
    // The body {} would read as unconfirmed under a 200, so this row shows the HTTP status is
    // judged before the body.
    QTest::addRow("HTTP error") << ScriptedReply::json("{}", 404) << false
                                << QStringLiteral("网络错误: ");
}

void TestUserManager::captchaReplies()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, success);
    QFETCH(QString, message);

    auto manager = AccountFixture::readyManager();
    SignalLog log(manager.get());
    server().setReply(QStringLiteral("/api/captcha/sent"), reply);
    manager->sendCaptcha(QStringLiteral("13800138000"));
    // Unlike login, sending a captcha leaves the loading flag unset while the request is in
    // flight.
    QVERIFY(!manager->isLoading());
    QTRY_COMPARE(log.names, QStringList { "captchaSent" });
    QCOMPARE(log.ok, success);
    QVERIFY2(log.message.startsWith(message), qPrintable(log.message));
    const RecordedRequest sent = server().requests().first();
    // The captcha request carries the mobile number as its only query key.
    QCOMPARE(sent.queryKeys(), QStringList { "mobile" });
    QCOMPARE(sent.queryValue(QStringLiteral("mobile")), QStringLiteral("13800138000"));
}

// Only token and userid are required. Each other field is optional and falls back to the
// logged-out values: the placeholder nickname, an empty avatar, no VIP and VIP type 0.
void TestUserManager::loginFields_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("userid");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<bool>("vip");
    QTest::addColumn<int>("vipType");

    // pic becomes avatarUrl, and is_vip 1 with vip_type 2 gives a VIP of type 2.
    QTest::addRow("complete") << QByteArray(
        R"({"token":"T","userid":4567,"nickname":"小明","pic":"http://a/p.jpg",
            "is_vip":1,"vip_type":2,"vip_token":"V"})")
                              << true << "4567"
                              << "小明"
                              << "http://a/p.jpg" << true << 2;
    // 3000000000 exceeds 2147483647, the largest signed 32-bit value, so the id must be read wider
    // than int to come back as the same decimal text.
    QTest::addRow("user id beyond 32 bits")
        << QByteArray(R"({"token":"T","userid":3000000000})") << true << "3000000000"
        << "未登录"
        << "" << false << 0;
    // A userid sent as a JSON string is accepted just like a number.
    QTest::addRow("user id as text")
        << QByteArray(R"({"token":"T","userid":"4567"})") << true << "4567"
        << "未登录"
        << "" << false << 0;
    // Only is_vip equal to 1 means VIP, and a vip_type given as a string is ignored, leaving 0.
    QTest::addRow("vip flag other than 1")
        << QByteArray(R"({"token":"T","userid":1,"is_vip":2,"vip_type":"3"})") << true << "1"
        << "未登录"
        << "" << false << 0;
}

void TestUserManager::loginFields()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, loggedIn);
    QFETCH(QString, userid);
    QFETCH(QString, nickname);
    QFETCH(QString, avatar);
    QFETCH(bool, vip);
    QFETCH(int, vipType);

    auto manager = AccountFixture::readyManager();
    // The row's object is wrapped as the data member of a status-1 reply before the fixture
    // performs the login.
    m_fixture->logIn(*manager, R"({"status":1,"data":)" + data + "}");
    QCOMPARE(manager->isLoggedIn(), loggedIn);
    QCOMPARE(manager->userid(), userid);
    QCOMPARE(manager->nickname(), nickname);
    QCOMPARE(manager->avatarUrl(), avatar);
    QCOMPARE(manager->isVip(), vip);
    QCOMPARE(manager->vipType(), vipType);
}

// The rows fall into three outcomes, each with its own signal order: renewed, invalidated and
// postponed. In every case the loading flag is cleared before anything else is signalled.
void TestUserManager::renewalReplies_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("stillLoggedIn");
    QTest::addColumn<QStringList>("signalNames");

    // The renewed reply brings a new token and nickname, so loginStatus and userInfo fire before
    // the result.
    QTest::addRow("renewed") << ScriptedReply::json(
        AccountFixture::loginReply(QStringLiteral("TOKEN-2"), {}, 123, QStringLiteral("新名字")))
                             << true << true
                             << QStringList { "isLoading", "isLoading", "loginStatus", "userInfo",
                                              "tokenRefresh" };
    // An ended session signals the status change but no userInfo, matching the profile that stays
    // in memory.
    const QStringList invalidated { "isLoading", "isLoading", "loginStatus", "tokenRefresh" };
    // A postponed renewal leaves status and profile untouched, so only the loading flag and the
    // result are signalled.
    const QStringList postponed { "isLoading", "isLoading", "tokenRefresh" };
    // status 0 ends the session whether or not an error_code accompanies it.
    QTest::addRow("stale token") << ScriptedReply::json(R"({"status":0,"error_code":20018})")
                                 << false << false << invalidated;
    QTest::addRow("refused without a code")
        << ScriptedReply::json(R"({"status":0})") << false << false << invalidated;
    // Only the service's refusal ends the session; the rest is tried again later.
    QTest::addRow("HTTP error") << ScriptedReply::json("{}", 401) << false << true << postponed;
    // HTTP error statuses, the 401 before as much as this 503, postpone the renewal instead of
    // being read as a refusal.
    QTest::addRow("server error") << ScriptedReply::json("{}", 503) << false << true << postponed;
    // A dropped connection and a non-JSON body are postponed as well.
    QTest::addRow("offline") << ScriptedReply::drop() << false << true << postponed;
    QTest::addRow("not JSON") << ScriptedReply::json("<html>") << false << true << postponed;
    // A status-1 reply without a token is neither accepted nor a refusal, so the old token stays
    // in use and a retry follows.
    QTest::addRow("success without a token")
        << ScriptedReply::json(R"({"status":1,"data":{"userid":123}})") << false << true
        << postponed;
}

void TestUserManager::renewalReplies()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, success);
    QFETCH(bool, stillLoggedIn);
    QFETCH(QStringList, signalNames);

    // The log is attached after the login, so it holds only the renewal's signals.
    auto manager = loggedIn();
    SignalLog log(manager.get());
    server().setReply(QStringLiteral("/api/login/token"), reply);
    manager->refreshToken();
    // Renewal shares the loading flag with login.
    QVERIFY(manager->isLoading());
    QTRY_COMPARE(log.names, signalNames);
    QCOMPARE(log.ok, success);
    QVERIFY(!manager->isLoading());
    QCOMPARE(manager->isLoggedIn(), stillLoggedIn);
    // A failed renewal keeps the profile in memory until the next login or logout.
    QCOMPARE(manager->nickname(), success ? QStringLiteral("新名字") : QStringLiteral("小明"));
    // The VIP flag from the first login survives every row, invalidation included.
    QCOMPARE(manager->isVip(), true);
    // Unlike the nickname, the user id is cleared exactly when the session ends.
    QCOMPARE(manager->userid().isEmpty(), !stillLoggedIn);
    // A retry is pending only for postponed rows; neither a success nor a refusal schedules
    // another attempt.
    QCOMPARE(manager->renewalPending(), !success && stillLoggedIn);

    const RecordedRequest sent = server().requests(QStringLiteral("/api/login/token")).first();
    QCOMPARE(sent.method, QByteArray("POST"));
    // The renewal sends the current token and the user id in the query; the token must be the one
    // from the original login.
    QCOMPARE(sent.queryKeys(), QStringList({ "token", "userid" }));
    QCOMPARE(sent.queryValue(QStringLiteral("token")), QStringLiteral("TOKEN-1"));

    // The renewed token is the one sent next time.
    if (success) {
        // An empty detail reply is enough, since only the outgoing request is inspected.
        server().setReply(QStringLiteral("/api/user/detail"), ScriptedReply::json("{}"));
        manager->fetchUserDetail();
        QTRY_COMPARE(server().requests(QStringLiteral("/api/user/detail")).size(), 1);
        QCOMPARE(server().requests(QStringLiteral("/api/user/detail")).first().queryValue("token"),
                 QStringLiteral("TOKEN-2"));
    }
}

// Without a session, refreshToken reports failure before returning, and nothing is added to the
// recorded paths.
void TestUserManager::renewalWhileLoggedOut()
{
    auto manager = AccountFixture::readyManager();
    SignalLog log(manager.get());
    manager->refreshToken();
    QCOMPARE(log.names, QStringList { "tokenRefresh" });
    QVERIFY(!log.ok);
    QCOMPARE(m_fixture->pathsAfterRoundTrip(*manager),
             QStringList { QStringLiteral("/api/captcha/sent") });
}

// Three replies are queued on the renewal path: a 503, then an unparsable 200, then a success.
// Three results and three requests show that the manager retried twice on its own after postponed
// failures.
void TestUserManager::failedRenewalIsRetried()
{
    auto manager = loggedIn();
    // Shortens the wait between attempts so that three tries fit within the timeout below.
    manager->setRenewalRetryDelay(150);
    const QString path = QStringLiteral("/api/login/token");
    server().queueReply(path, ScriptedReply::json("{}", 503));
    server().queueReply(path, ScriptedReply::json("<html>", 200));
    server().queueReply(path,
                        ScriptedReply::json(AccountFixture::loginReply(
                            QStringLiteral("TOKEN-2"), {}, 123, QStringLiteral("小明"))));
    QSignalSpy results(manager.get(), &UserManager::tokenRefreshResult);
    manager->refreshToken();
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 3, 5000);
    QCOMPARE(results.at(0).first().toBool(), false);
    QCOMPARE(results.at(1).first().toBool(), false);
    QCOMPARE(results.at(2).first().toBool(), true);
    QCOMPARE(server().requests(path).size(), 3);
    QVERIFY(manager->isLoggedIn());
    // The successful third attempt clears the pending flag.
    QVERIFY(!manager->renewalPending());

    // Logging out stops a pending retry.
    server().setReply(path, ScriptedReply::drop());
    // A dropped connection postpones again and arms a new retry for logout to cancel.
    manager->refreshToken();
    // QTRY, because the dropped connection is only noticed once the event loop runs.
    QTRY_VERIFY(manager->renewalPending());
    manager->logout();
    // A plain check: the pending retry is cancelled within logout itself.
    QVERIFY(!manager->renewalPending());
}

// Logout completes before returning: both signals have fired and every profile field is back at
// its logged-out value.
void TestUserManager::logout()
{
    auto manager = loggedIn();
    // Writes a detail cache for the logged-in account, so its removal by logout can be observed.
    manager->cacheUserDetail({ { QStringLiteral("status"), 1 } });
    SignalLog log(manager.get());
    manager->logout();
    QCOMPARE(log.names, QStringList({ "loginStatus", "userInfo" }));
    QVERIFY(!manager->isLoggedIn());
    QCOMPARE(manager->nickname(), QStringLiteral("未登录"));
    QVERIFY(manager->avatarUrl().isEmpty());
    QVERIFY(!manager->isVip());
    QCOMPARE(manager->vipType(), 0);
    // The account's cache files go with it.
    QVERIFY(!QFile::exists(m_fixture->cachePath()
                           + QStringLiteral("/account_123/user_detail_cache.json")));
    // Reading the cache after logout also yields an empty object, not just a missing file.
    QVERIFY(manager->loadCachedUserDetail().isEmpty());
    // Only the login itself before.
    QCOMPARE(m_fixture->pathsAfterRoundTrip(*manager, 1),
             QStringList { QStringLiteral("/api/captcha/sent") });
}

MIRELO_SECRET_STORE_TEST_MAIN(TestUserManager, SecretStoreModes::Modes::AbsentOnly)
#include "tst_usermanager.moc"
