/*
 * Drives UserManager through login, token renewal, logout and migration of old settings, using a
 * fresh AccountFixture and its ScriptedHttpServer for each test. AccountFixture::readyManager
 * builds successive managers that act as separate application starts. Server replies are queued
 * before the call that consumes them, and QSignalSpy waits for the outcome. Persisted state is
 * checked through the raw settings file bytes and AccountFixture::storedSecret, while LogCapture
 * makes sure no secret reaches the log. With a store the login survives a restart; without one it
 * must not.
 */
#include "accountfixture.h"
#include "logcapture.h"
#include "secretstoremodes.h"

#include <QFile>

using SecretStoreModes::storePresent;

namespace {

// The warning searched for in the captured log; its count equals the number of manager runs that
// found no secret store.
const QString unavailableWarning = QStringLiteral("系统密钥库不可用");

// Returns the file's raw bytes, or an empty array when it cannot be opened, so a missing settings
// file counts as containing nothing.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every test function, so each test gets its own fixture and
    // server.
    void init() { m_fixture = std::make_unique<AccountFixture>(); }
    void cleanup() { m_fixture.reset(); }
    void loginRenewLogout();
    void staleTokenEndsStoredLogin();
    void unreadableRenewalKeepsStoredLogin();
    void oldSettingsTokensMove();

private:
    std::unique_ptr<AccountFixture> m_fixture;
};

void TestSession::loginRenewLogout()
{
    // Distinct, searchable values, so each one can be looked for in the settings file, the store
    // and the log.
    const QString token = QStringLiteral("TOKEN-first-5f1c9a");
    const QString vipToken = QStringLiteral("VIPTOKEN-first-77ab");
    const QString renewedToken = QStringLiteral("TOKEN-renewed-d00d");
    const QString code = QStringLiteral("864213");
    ScriptedHttpServer &server = m_fixture->server();
    LogCapture log;

    auto first = AccountFixture::readyManager();
    QVERIFY(!first->isLoggedIn());

    server.queueReply(QStringLiteral("/api/login/cellphone"),
                      ScriptedReply::json(AccountFixture::loginReply(token, vipToken)));
    QSignalSpy success(first.get(), &UserManager::loginSuccess);
    first->loginByPhone(QStringLiteral("13800138000"), code);
    // wait() returns true only if loginSuccess is emitted within its default timeout.
    QVERIFY(success.wait());
    QVERIFY(first->isLoggedIn());

    // The settings file holds the profile, never a token.
    const QString settingsFile = AccountFixture::settingsFile();
    // The QTRY_ forms poll, because the store and the settings file are written asynchronously
    // after loginSuccess.
    if (storePresent())
        QTRY_COMPARE(AccountFixture::storedSecret(QStringLiteral("token")), token);
    else // without a store nothing may claim a login for the next start
        QTRY_VERIFY(!fileContent(settingsFile).contains("userid"));
    const QByteArray settings = fileContent(settingsFile);
    QVERIFY(!settings.contains(token.toUtf8()));
    QVERIFY(!settings.contains(vipToken.toUtf8()));
    if (storePresent()) {
        QCOMPARE(AccountFixture::storedSecret(QStringLiteral("vipToken")), vipToken);
        // The profile (userid 123 from loginReply) is still written to the settings when a store
        // holds the tokens.
        QVERIFY(settings.contains("userid=123"));
    }

    // The next start.
    auto second = AccountFixture::readyManager();
    // The second manager stands for a restart. It can restore the login only from the store;
    // otherwise it shows the logged-out nickname.
    QCOMPARE(second->isLoggedIn(), storePresent());
    QCOMPARE(second->nickname(),
             storePresent() ? QStringLiteral("小明") : QStringLiteral("未登录"));

    // Renewal with the token of the running session.
    UserManager *session = storePresent() ? second.get() : first.get();
    server.queueReply(QStringLiteral("/api/login/token"),
                      ScriptedReply::json(AccountFixture::loginReply(renewedToken, vipToken)));
    // The first argument of tokenRefreshResult is the success flag.
    QSignalSpy renewed(session, &UserManager::tokenRefreshResult);
    session->refreshToken();
    QVERIFY(renewed.wait());
    QCOMPARE(renewed.first().first().toBool(), true);
    // The renewal must send the token and userid from the first login; the renewed token only
    // replaces the stored one afterwards.
    const RecordedRequest renewal = server.requests(QStringLiteral("/api/login/token")).last();
    QCOMPARE(renewal.queryValue(QStringLiteral("token")), token);
    QCOMPARE(renewal.queryValue(QStringLiteral("userid")), QStringLiteral("123"));
    if (storePresent())
        QTRY_COMPARE(AccountFixture::storedSecret(QStringLiteral("token")), renewedToken);

    // Logout forgets the login everywhere.
    session->logout();
    QVERIFY(!session->isLoggedIn());
    if (storePresent()) {
        QTRY_VERIFY(AccountFixture::storedSecret(QStringLiteral("token")).isEmpty());
        QVERIFY(AccountFixture::storedSecret(QStringLiteral("vipToken")).isEmpty());
    }
    // Checked in both modes: after logout, the settings may no longer name a user.
    QVERIFY(!fileContent(settingsFile).contains("userid"));
    auto third = AccountFixture::readyManager();
    QVERIFY(!third->isLoggedIn());

    // Not one log line carries a secret, however it is encoded.
    const QString all = log.all();
    // Both the plain and the percent-encoded form are searched, because a secret put into a URL
    // query would appear encoded.
    for (const QString &secret : { token, vipToken, renewedToken, code }) {
        QVERIFY2(!all.contains(secret), qPrintable(secret));
        QVERIFY(!all.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret))));
    }
    // One warning for each of the three runs without a store.
    QCOMPARE(log.matching(unavailableWarning).size(), storePresent() ? 0 : 3);
}

void TestSession::staleTokenEndsStoredLogin()
{
    {
        // The inner scope destroys this manager before the next readyManager call, which simulates
        // closing the application.
        auto manager = AccountFixture::readyManager();
        m_fixture->logIn(*manager, AccountFixture::loginReply(QStringLiteral("TOKEN-stale-1234")));
    }
    auto manager = AccountFixture::readyManager();
    if (!storePresent())
        QSKIP("without a secret store nothing is restored");
    QVERIFY(manager->isLoggedIn());

    // This refusal reply must fail the renewal and end the login, unlike the unreadable reply in
    // the next test.
    m_fixture->server().queueReply(QStringLiteral("/api/login/token"),
                                   ScriptedReply::json(R"({"status":0,"error_code":20018})"));
    QSignalSpy result(manager.get(), &UserManager::tokenRefreshResult);
    QSignalSpy info(manager.get(), &UserManager::userInfoUpdated);
    manager->refreshToken();
    QVERIFY(result.wait());
    QCOMPARE(result.first().first().toBool(), false);
    QVERIFY(!manager->isLoggedIn());
    // The running manager keeps its nickname and emits no userInfoUpdated; only the next start
    // shows the logged-out name.
    QCOMPARE(manager->nickname(), QStringLiteral("小明"));
    QCOMPARE(info.count(), 0);

    // The stored token is cleared asynchronously, so the next start finds no login.
    QTRY_VERIFY(AccountFixture::storedSecret(QStringLiteral("token")).isEmpty());
    auto next = AccountFixture::readyManager();
    QVERIFY(!next->isLoggedIn());
    QCOMPARE(next->nickname(), QStringLiteral("未登录"));
}

void TestSession::unreadableRenewalKeepsStoredLogin()
{
    if (!storePresent())
        QSKIP("without a secret store nothing is restored");
    {
        auto manager = AccountFixture::readyManager();
        m_fixture->logIn(*manager, AccountFixture::loginReply(QStringLiteral("TOKEN-kept-9876")));
    }
    auto manager = AccountFixture::readyManager();
    // A non-JSON body fails the renewal but keeps both the running session and the stored token.
    m_fixture->server().queueReply(QStringLiteral("/api/login/token"),
                                   ScriptedReply::json("<html>maintenance</html>"));
    QSignalSpy result(manager.get(), &UserManager::tokenRefreshResult);
    manager->refreshToken();
    QVERIFY(result.wait());
    QCOMPARE(result.first().first().toBool(), false);
    QVERIFY(manager->isLoggedIn());
    auto next = AccountFixture::readyManager();
    QVERIFY(next->isLoggedIn());
    QCOMPARE(AccountFixture::storedSecret(QStringLiteral("token")),
             QStringLiteral("TOKEN-kept-9876"));
}

// Seeds plain tokens into the old settings, then checks that a new UserManager picks them up at
// construction, moves them into the store (or drops the persisted login when there is no store)
// and strips them from the file.
void TestSession::oldSettingsTokensMove()
{
    const QString oldToken = QStringLiteral("OLD-plain-token-4242");
    const QString oldVipToken = QStringLiteral("OLD-plain-vip-2424");
    {
        // The braces destroy settings so that it syncs to disk before UserManager is constructed.
        QSettings settings(QStringLiteral("MireloMusic"), QStringLiteral("UserConfig"));
        settings.setValue(QStringLiteral("token"), oldToken);
        settings.setValue(QStringLiteral("vipToken"), oldVipToken);
        settings.setValue(QStringLiteral("userid"), QStringLiteral("77"));
        settings.setValue(QStringLiteral("nickname"), QStringLiteral("老用户"));
        settings.setValue(QStringLiteral("isVip"), true);
        settings.setValue(QStringLiteral("vipType"), 3);
    }
    LogCapture log;
    // Built directly instead of through readyManager, so the state can be checked before
    // storedLoginLoaded arrives.
    auto manager = std::make_unique<UserManager>();
    // Picked up at once, without waiting for the secret store.
    QVERIFY(manager->isLoggedIn());
    QCOMPARE(manager->userid(), QStringLiteral("77"));
    QCOMPARE(manager->nickname(), QStringLiteral("老用户"));
    QVERIFY(manager->isVip());
    QCOMPARE(manager->vipType(), 3);
    QSignalSpy loaded(manager.get(), &UserManager::storedLoginLoaded);
    QVERIFY(loaded.wait());

    if (storePresent())
        QTRY_COMPARE(AccountFixture::storedSecret(QStringLiteral("token")), oldToken);
    else
        QTRY_VERIFY(!fileContent(AccountFixture::settingsFile()).contains("userid"));
    // Only one manager run happens up to here, so at most one warning.
    QCOMPARE(log.matching(unavailableWarning).size(), storePresent() ? 0 : 1);
    const QByteArray settings = fileContent(AccountFixture::settingsFile());
    QVERIFY(!settings.contains(oldToken.toUtf8()));
    QVERIFY(!settings.contains(oldVipToken.toUtf8()));
    if (storePresent())
        QCOMPARE(AccountFixture::storedSecret(QStringLiteral("vipToken")), oldVipToken);

    // This run keeps the session either way; the renewal sends the old token.
    m_fixture->server().queueReply(QStringLiteral("/api/login/token"),
                                   ScriptedReply::json(AccountFixture::loginReply(oldToken)));
    QSignalSpy result(manager.get(), &UserManager::tokenRefreshResult);
    manager->refreshToken();
    QVERIFY(result.wait());
    // The last recorded request is the renewal, and it must carry the token taken over from the
    // old settings.
    QCOMPARE(m_fixture->server().requests().last().queryValue(QStringLiteral("token")), oldToken);

    auto next = AccountFixture::readyManager();
    // Only with a store does the migrated login reach the next start.
    QCOMPARE(next->isLoggedIn(), storePresent());
    QVERIFY(!log.all().contains(oldToken));
}

MIRELO_SECRET_STORE_TEST_MAIN(TestSession, SecretStoreModes::Modes::Both)
#include "tst_session.moc"
