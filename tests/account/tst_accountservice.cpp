/*
 * Runs UserManager against a real music service process started once for the test case, with a
 * fresh AccountFixture per test whose scripted server is swapped for that service through
 * MIRELO_SERVICE_BASE. The long test walks the flow in order: SMS code, phone login, playlist list
 * and detail with their caches, the user detail cache file, token renewal, and logout removing the
 * cache. Expectations follow whether the child runs with a secret store, which decides if a new
 * manager restores the login.
 */
#include "accountfixture.h"
#include "core/servicesettings.h"
#include "secretstoremodes.h"
#include "serviceprocess.h"

#include <QFile>

using SecretStoreModes::storePresent;

// The account controller against the project's own music service.
class TestAccountService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Destroying the fixture between tests removes its temporary settings and cache folders.
    void cleanup() { m_fixture.reset(); }
    void smsLoginPlaylistsRenewalLogout();
    void passwordLogin();

private:
    ServiceProcess m_service;
    std::unique_ptr<AccountFixture> m_fixture;
};

void TestAccountService::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

void TestAccountService::init()
{
    m_fixture = std::make_unique<AccountFixture>();
    // The fixture points at its scripted server; this test talks to the real one.
    qputenv("MIRELO_SERVICE_BASE", m_service.baseUrl().toUtf8());
    // Reloaded after the variable is set so the new base URL takes effect.
    ServiceSettings::reload();
}

void TestAccountService::smsLoginPlaylistsRenewalLogout()
{
    const QString mobile = QStringLiteral("13900001111");
    auto manager = AccountFixture::readyManager();

    QSignalSpy captcha(manager.get(), &UserManager::captchaSent);
    manager->sendCaptcha(mobile);
    QVERIFY(captcha.wait());
    QCOMPARE(captcha.first().at(0).toBool(), true);
    // The service process reports the code it issued for this number; empty means none was seen.
    const QString code = m_service.waitForSmsCode(mobile);
    QVERIFY(!code.isEmpty());

    QSignalSpy success(manager.get(), &UserManager::loginSuccess);
    manager->loginByPhone(mobile, code);
    QVERIFY(success.wait());
    QVERIFY(manager->isLoggedIn());
    QVERIFY(manager->nickname() != QStringLiteral("未登录"));

    QSignalSpy playlists(manager.get(), &UserManager::userPlaylistReceived);
    manager->fetchUserPlaylist(1, 20);
    QVERIFY(playlists.wait());
    const QVariantList info = playlists.first()
                                  .first()
                                  .toMap()
                                  .value(QStringLiteral("data"))
                                  .toMap()
                                  .value(QStringLiteral("info"))
                                  .toList();
    // Expects a full first page, so the service must hold at least 20 playlists for this account.
    QCOMPARE(info.size(), 20);
    // The cached copy must equal the signal's payload exactly.
    QCOMPARE(manager->loadCachedPlaylists(), playlists.first().first().toMap());

    const QString id
        = info.first().toMap().value(QStringLiteral("global_collection_id")).toString();
    QSignalSpy detail(manager.get(), &UserManager::playlistDetailReceived);
    manager->fetchPlaylistDetail(id);
    QVERIFY(detail.wait());
    QCOMPARE(detail.first().first().toMap().value(QStringLiteral("status")).toInt(), 1);
    QCOMPARE(manager->loadCachedPlaylistDetail(id), detail.first().first().toMap());

    QSignalSpy userDetail(manager.get(), &UserManager::userDetailReceived);
    manager->fetchUserDetail();
    QVERIFY(userDetail.wait());
    // The detail cache sits in a folder named after the userid under the fixture's cache path.
    const QString detailFile = m_fixture->cachePath() + QStringLiteral("/account_")
        + manager->userid() + QStringLiteral("/user_detail_cache.json");
    QVERIFY(QFile::exists(detailFile));

    // The next start renews the stored session (only a secret store keeps it).
    auto next = AccountFixture::readyManager();
    // Without a secret store the login is not kept, so the second manager starts logged out and
    // the renewal runs on the first one.
    QCOMPARE(next->isLoggedIn(), storePresent());
    UserManager *session = storePresent() ? next.get() : manager.get();
    QSignalSpy renewed(session, &UserManager::tokenRefreshResult);
    session->refreshToken();
    QVERIFY(renewed.wait());
    QCOMPARE(renewed.first().first().toBool(), true);

    // The renewal ended the old token: the first manager's renewal, if it is a
    // different session, is refused and ends its login.
    if (storePresent()) {
        QSignalSpy stale(manager.get(), &UserManager::tokenRefreshResult);
        manager->refreshToken();
        QVERIFY(stale.wait());
        QCOMPARE(stale.first().first().toBool(), false);
        QVERIFY(!manager->isLoggedIn());
    }

    // Logout must also delete the cached user detail file, checked below.
    session->logout();
    QVERIFY(!session->isLoggedIn());
    QVERIFY(!QFile::exists(detailFile));
}

void TestAccountService::passwordLogin()
{
    auto manager = AccountFixture::readyManager();
    // A wrong password must fail with a non-empty message and leave the manager logged out before
    // the right one is tried.
    QSignalSpy failed(manager.get(), &UserManager::loginFailed);
    manager->login(m_service.demoUser(), QStringLiteral("wrong-password"));
    QVERIFY(failed.wait());
    QVERIFY(!failed.first().first().toString().isEmpty());
    QVERIFY(!manager->isLoggedIn());

    QSignalSpy success(manager.get(), &UserManager::loginSuccess);
    manager->login(m_service.demoUser(), m_service.demoPassword());
    QVERIFY(success.wait());
    QVERIFY(manager->isLoggedIn());
}

// Runs the tests once with a private keyring and once without any secret store.
MIRELO_SECRET_STORE_TEST_MAIN(TestAccountService, SecretStoreModes::Modes::Both)
#include "tst_accountservice.moc"
