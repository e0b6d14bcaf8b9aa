#include "journeysupport.h"
#include "serviceprocess.h"

#include <QtTest>

// Logging in with a mobile number and the SMS code the service sends, the
// user's own playlists with their tracks, and logging out again.
using namespace Journey;

class TestLoginJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void smsLoginPlaylistsLogout();

private:
    ServiceProcess m_service { { QStringLiteral("--quiet") } };
};

void TestLoginJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

void TestLoginJourney::smsLoginPlaylistsLogout()
{
    const QString mobile = QStringLiteral("13800138077");
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());
    QCOMPARE(d.value(QStringLiteral("nicknameText"), QStringLiteral("text")).toString(),
             QStringLiteral("未登录"));

    // My playlists asks a logged-out user to log in first.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry3")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("loginInvitation")));

    // The dialog: a short number is refused before anything is sent.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("avatarButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("loginPopup")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("mobileField")));
    JOURNEY_VERIFY(d, d.type(QStringLiteral("mobileField"), mobile.left(10)));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("sendCodeButton")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("loginError"), QStringLiteral("text"),
                             QStringLiteral("请输入正确的手机号")));
    JOURNEY_VERIFY(d, d.type(QStringLiteral("mobileField"), mobile.right(1)));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("sendCodeButton")));
    const QString code = m_service.waitForSmsCode(mobile);
    QVERIFY(!code.isEmpty());
    // The button counts down instead of sending again.
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("sendCodeText"), QStringLiteral("text"),
                             [](const QJsonValue &v) { return v.toString().endsWith('s'); }));

    // A wrong code is answered in the dialog; the right one logs in.
    const QString wrong
        = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    JOURNEY_VERIFY(d, d.type(QStringLiteral("codeField"), wrong, true));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("loginError"), QStringLiteral("text"),
                             [](const QJsonValue &v) { return !v.toString().isEmpty(); }));
    QVERIFY(d.shown(QStringLiteral("loginPopup")));
    JOURNEY_VERIFY(d, d.set(QStringLiteral("codeField"), QStringLiteral("text"), QString()));
    JOURNEY_VERIFY(d, d.type(QStringLiteral("codeField"), code));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("loginButton")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("$userManager"), QStringLiteral("isLoggedIn"), true));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("loginPopup"), QStringLiteral("visible"), false));
    const QString nickname
        = d.value(QStringLiteral("$userManager"), QStringLiteral("nickname")).toString();
    QVERIFY(!nickname.isEmpty());
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("nicknameText"), QStringLiteral("text"), nickname));

    // My playlists: a new account's 23 lists; the first opens with its tracks, which play.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry3")));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("playlistList"), QStringLiteral("count"), 20));
    JOURNEY_VERIFY(d, loadMoreRows(d, QStringLiteral("playlistList"), 20));
    QCOMPARE(d.value(QStringLiteral("playlistList"), QStringLiteral("count")).toInt(), 23);
    JOURNEY_VERIFY(d,
                   d.set(QStringLiteral("playlistList"), QStringLiteral("contentY"),
                         d.value(QStringLiteral("playlistList"), QStringLiteral("originY"))));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("userPlaylistRow")));
    const QString listName
        = d.value(QStringLiteral("userPlaylistRow"), QStringLiteral("name")).toString();
    QVERIFY(!listName.isEmpty());
    JOURNEY_VERIFY(d, d.click(QStringLiteral("userPlaylistRow")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("tracksListName"), QStringLiteral("text"), listName));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("userTrackRow")));
    const QJsonObject track
        = d.value(QStringLiteral("userTrackRow"), QStringLiteral("song")).toObject();
    const QString hash = track.value(QLatin1String("hash")).toString();
    QVERIFY(!hash.isEmpty());
    JOURNEY_VERIFY(d, d.click(QStringLiteral("playAllButton")));
    JOURNEY_VERIFY(d, d.waitFor(player, QStringLiteral("currentSonghash"), hash));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("barTitle"), QStringLiteral("text"),
                             track.value(QLatin1String("songname")).toString()));

    // Logging out from the user menu: the top bar and the page show the logged-out state.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("avatarButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("logoutRow")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("logoutRow")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("nicknameText"), QStringLiteral("text"),
                             QStringLiteral("未登录")));
    JOURNEY_VERIFY(d, d.click(QStringLiteral("navEntry3")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("loginInvitation")));
    JOURNEY_VERIFY(d, d.quitFromTray());

    // And it stays logged out.
    JOURNEY_VERIFY(d, d.restart());
    // A login that must not come back announces nothing: only time shows it.
    QTest::qWait(1000);
    QCOMPARE(d.value(QStringLiteral("$userManager"), QStringLiteral("isLoggedIn")).toBool(), false);
    QCOMPARE(d.value(QStringLiteral("nicknameText"), QStringLiteral("text")).toString(),
             QStringLiteral("未登录"));
    JOURNEY_VERIFY(d, d.quitFromTray());
}

QTEST_GUILESS_MAIN(TestLoginJourney)
#include "tst_loginjourney.moc"
