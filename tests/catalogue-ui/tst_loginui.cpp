/*
 * Drives the login popup and the top-bar login status, hosted together in one QML document,
 * through the UiTestCase harness against the local music service. The tests check what the dialog
 * shows and how many requests the service counted. Most tests read a path's request count before
 * acting and compare it afterwards, so counts left by earlier tests do not matter. Faults and
 * delays are set on the service before the action they affect. The harness's requestSmsCode runs a
 * click and returns the code the service issued. A request or close that must not happen can only
 * be shown by waiting a fixed time, so several tests pause before comparing.
 */
#include "account/usermanager.h"
#include "serviceprocess.h"
#include "uitestcase.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// The login dialog and the login status of the top bar with the real account
// controller against the local music service.
class TestLoginUi : public UiTestCase
{
    Q_OBJECT

public:
    TestLoginUi();

private slots:
    void numberLengthIsCheckedAfterTrimming_data();
    void numberLengthIsCheckedAfterTrimming();
    void codeRequestStartsSixtySecondCooldown();
    void failedCodeRequestShowsServiceMessage_data();
    void failedCodeRequestShowsServiceMessage();
    void loginShowsProgressAndClosesOnSuccess();
    void loginErrorsStayInTheDialog();
    void escapeClosesAndOutsideClickDoesNot();
    void userMenuShowsCachedThenFreshDetail();
    void logoutFromMenuAndThemeButton();
    void answersToOtherRequestsAreIgnored();

private:
    // Opens the popup and waits until the mobile field has focus, so the typeText call that
    // follows lands in that field.
    void openDialog();
    // Tracks the opened state, which drops as soon as closing starts; dialogGone waits for visible
    // instead.
    bool dialogOpen() { return m_ui->eval(QStringLiteral("loginPopup.opened")).toBool(); }
    // Closed and its closing animation over.
    bool dialogGone() { return !m_ui->eval(QStringLiteral("loginPopup.visible")).toBool(); }
    // Writes the text property directly, without typing or moving focus, so the focused field
    // stays where it was.
    void setField(const QString &name, const QString &text);
    // The harness counts requests across the whole run, so tests compare differences, not absolute
    // values.
    int requests(const QString &path) const { return UiHarness::requestCount(path); }
};

namespace {

// The QML ids status and loginPopup are the names every eval expression in this file refers to.
const QByteArray host = UiHarness::hostDocument(R"(
    LoginStatus {
        id: status
        x: 800
        y: 16
    }
    LoginPage {
        id: loginPopup
    }
)");

// Each test uses numbers of its own: the service prints the last code per number.
int nextMobile = 0;
// Builds an 11-digit number: 139 followed by eight digits. With pid 4321 the first call gives
// 10000000 + 321 * 1000 + 1 = 10321001, so "13910321001". Taking the pid modulo 1000 keeps
// concurrent processes on separate ranges, and the counter keeps each call distinct within one
// process.
QString freshMobile()
{
    return QStringLiteral("139%1").arg(10000000 + (QCoreApplication::applicationPid() % 1000) * 1000
                                       + ++nextMobile);
}

} // namespace

TestLoginUi::TestLoginUi()
    : UiTestCase(host)
{
}

void TestLoginUi::openDialog()
{
    // The dialog must report opened before focus is checked, because focus moves only once it is
    // shown.
    m_ui->eval(QStringLiteral("loginPopup.open()"));
    QTRY_VERIFY(dialogOpen());
    QTRY_VERIFY(m_ui->findItem(QStringLiteral("mobileField"))->hasActiveFocus());
}

void TestLoginUi::setField(const QString &name, const QString &text)
{
    QQuickItem *field = m_ui->findItem(name);
    QVERIFY(field);
    field->setProperty("text", text);
}

// The second row has 11 characters before trimming, so it is rejected only if the blank is removed
// before the length check. The eleven-digit number is drawn here, once per data row.
void TestLoginUi::numberLengthIsCheckedAfterTrimming_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("sent");
    QTest::addRow("ten digits") << QStringLiteral("1380013800") << false;
    QTest::addRow("ten digits after a blank") << QStringLiteral(" 1380013800") << false;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("eleven digits") << freshMobile() << true;
}

void TestLoginUi::numberLengthIsCheckedAfterTrimming()
{
    QFETCH(QString, number);
    QFETCH(bool, sent);
    openDialog();
    const int before = requests(QStringLiteral("/captcha/sent"));
    // The text goes to the mobile field, which openDialog left focused.
    m_ui->typeText(number);
    m_ui->click(QStringLiteral("sendCodeButton"));
    if (sent) {
        QTRY_COMPARE(requests(QStringLiteral("/captcha/sent")), before + 1);
        QVERIFY(!m_ui->isShown(QStringLiteral("loginError")));
        return;
    }
    // A rejected number shows the error at once, without any reply from the service.
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("loginError")));
    QCOMPARE(m_ui->text(QStringLiteral("loginError")), QStringLiteral("请输入正确的手机号"));
    // The login button checks the same way.
    setField(QStringLiteral("codeField"), QStringLiteral("123456"));
    // Clearing the message first means its reappearance proves the login button set it. The plain
    // QCOMPARE shows this happens synchronously.
    m_ui->eval(QStringLiteral("loginPopup.errorMsg = ''"));
    m_ui->click(QStringLiteral("loginButton"));
    QCOMPARE(m_ui->text(QStringLiteral("loginError")), QStringLiteral("请输入正确的手机号"));
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(200);
    QCOMPARE(requests(QStringLiteral("/captcha/sent")), before);
    // No login request has reached the service at all.
    QCOMPARE(requests(QStringLiteral("/login/cellphone")), 0);
}

void TestLoginUi::codeRequestStartsSixtySecondCooldown()
{
    openDialog();
    const QString mobile = freshMobile();
    m_ui->typeText(mobile);
    // Before any request, the button shows its idle label.
    QCOMPARE(m_ui->text(QStringLiteral("sendCodeText")), QStringLiteral("获取验证码"));
    const int before = requests(QStringLiteral("/captcha/sent"));
    // requestSmsCode returns an empty string unless the click made the service issue a code.
    QVERIFY(!UiHarness::requestSmsCode(mobile, [&] {
                 m_ui->click(QStringLiteral("sendCodeButton"));
             }).isEmpty());
    // The label starts at 60s and then drops by one each second. The 1500 ms limit allows one tick
    // plus some margin.
    QTRY_COMPARE(m_ui->text(QStringLiteral("sendCodeText")), QStringLiteral("60s"));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->text(QStringLiteral("sendCodeText")), QStringLiteral("59s"),
                              1500);
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->text(QStringLiteral("sendCodeText")), QStringLiteral("58s"),
                              1500);
    // While counting down the button does nothing, even with the dialog closed and reopened.
    m_ui->click(QStringLiteral("sendCodeButton"));
    m_ui->eval(QStringLiteral("loginPopup.close()"));
    QTRY_VERIFY(!dialogOpen());
    // The countdown runs on while closed: only time shows it.
    QTest::qWait(1100);
    openDialog();
    QVERIFY(m_ui->eval(QStringLiteral("loginPopup.cooldown")).toInt() <= 57);
    m_ui->click(QStringLiteral("sendCodeButton"));
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(200);
    // Only the first click sent a request; both later clicks were swallowed by the cooldown.
    QCOMPARE(requests(QStringLiteral("/captcha/sent")), before + 1);
    QVERIFY(!m_ui->isShown(QStringLiteral("loginError")));
}

void TestLoginUi::failedCodeRequestShowsServiceMessage_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // The first row gives the service a message containing markup, which must show unchanged. The
    // second row gives only a code, and the dialog builds its own text around that code.
    QTest::addRow("service message")
        << QStringLiteral("captcha/sent=status:20013:<b>号码有误</b>@1")
        << QStringLiteral("<b>号码有误</b>");
    QTest::addRow("code only") << QStringLiteral("captcha/sent=status:1002@1")
                               << QStringLiteral("发送失败 (错误码: 1002)");
}

void TestLoginUi::failedCodeRequestShowsServiceMessage()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QVERIFY(UiHarness::service().setFaults({ { QStringLiteral("fail"), fault } }));
    openDialog();
    m_ui->typeText(freshMobile());
    m_ui->click(QStringLiteral("sendCodeButton"));
    QTRY_COMPARE(m_ui->text(QStringLiteral("loginError")), message);
    // textFormat 0 is Text.PlainText, so markup from the service shows as characters.
    QCOMPARE(m_ui->findItem(QStringLiteral("loginError"))->property("textFormat").toInt(), 0);
    // A failed request starts no countdown, so the user can ask again at once.
    QCOMPARE(m_ui->eval(QStringLiteral("loginPopup.cooldown")).toInt(), 0);
}

void TestLoginUi::loginShowsProgressAndClosesOnSuccess()
{
    openDialog();
    const QString mobile = freshMobile();
    m_ui->typeText(mobile);
    const QString code
        = UiHarness::requestSmsCode(mobile, [&] { m_ui->click(QStringLiteral("sendCodeButton")); });
    QVERIFY(!code.isEmpty());

    // The 800 ms delay keeps the login pending long enough to see the progress label and to land
    // the extra click and Return below.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("login/cellphone=800") } }));
    // Return in the mobile field moves focus to the code field; Return there submits.
    m_ui->pressKey(Qt::Key_Return); // to the code field
    QTRY_VERIFY(m_ui->findItem(QStringLiteral("codeField"))->hasActiveFocus());
    m_ui->typeText(code);
    const int before = requests(QStringLiteral("/login/cellphone"));
    m_ui->pressKey(Qt::Key_Return);
    QTRY_COMPARE(m_ui->text(QStringLiteral("loginButtonText")), QStringLiteral("登录中..."));
    // Both repeated submits arrive while the request is pending; the count check below proves
    // neither sent a second request.
    m_ui->click(QStringLiteral("loginButton"));
    m_ui->pressKey(Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(m_ui->users()->isLoggedIn(), 5000);
    QTRY_VERIFY(!dialogOpen());
    QCOMPARE(requests(QStringLiteral("/login/cellphone")), before + 1);
    // After success both fields are emptied and the button label is reset for the next login.
    QCOMPARE(m_ui->findItem(QStringLiteral("mobileField"))->property("text").toString(), QString());
    QCOMPARE(m_ui->findItem(QStringLiteral("codeField"))->property("text").toString(), QString());
    QCOMPARE(m_ui->text(QStringLiteral("loginButtonText")), QStringLiteral("登录"));
    QCOMPARE(m_ui->text(QStringLiteral("nicknameText")), m_ui->users()->nickname());
    QVERIFY(m_ui->users()->nickname() != QStringLiteral("未登录"));
}

void TestLoginUi::loginErrorsStayInTheDialog()
{
    openDialog();
    const QString mobile = freshMobile();
    m_ui->typeText(mobile);
    // With a number but no code, the login button rejects synchronously.
    m_ui->click(QStringLiteral("loginButton"));
    QCOMPARE(m_ui->text(QStringLiteral("loginError")), QStringLiteral("请输入验证码"));

    const QString code
        = UiHarness::requestSmsCode(mobile, [&] { m_ui->click(QStringLiteral("sendCodeButton")); });
    QVERIFY(!code.isEmpty());
    // Picks a code that cannot equal the real one: if the service issued 000000, 111111 is used
    // instead.
    const QString wrong
        = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    setField(QStringLiteral("codeField"), wrong);
    m_ui->click(QStringLiteral("loginButton"));
    QTRY_COMPARE(m_ui->text(QStringLiteral("loginError")), QStringLiteral("验证码错误"));
    QVERIFY(dialogOpen());
    QVERIFY(!m_ui->users()->isLoggedIn());
    // The fields keep their text for the next try.
    QCOMPARE(m_ui->findItem(QStringLiteral("mobileField"))->property("text").toString(), mobile);
}

void TestLoginUi::escapeClosesAndOutsideClickDoesNot()
{
    openDialog();
    // With an empty number field this only produces an error, which the close must later clear.
    m_ui->click(QStringLiteral("sendCodeButton"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("loginError")));
    // The point (20, 20) lies outside the popup in the window.
    QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(20, 20));
    // A close that must not come announces nothing: only time shows it.
    QTest::qWait(300);
    QVERIFY(dialogOpen());
    m_ui->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(dialogGone());
    // Closing the dialog resets its error message.
    QTRY_COMPARE(m_ui->eval(QStringLiteral("loginPopup.errorMsg")).toString(), QString());

    openDialog();
    m_ui->click(QStringLiteral("loginCloseButton"));
    QTRY_VERIFY(dialogGone());

    // Logged out, the avatar and the nickname open the dialog.
    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(dialogOpen());
    m_ui->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(dialogGone());
    m_ui->click(QStringLiteral("nicknameText"));
    QTRY_VERIFY(dialogOpen());
    // While logged out, the nickname opens the login dialog, not the user menu.
    QVERIFY(!m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
}

void TestLoginUi::userMenuShowsCachedThenFreshDetail()
{
    // logIn goes through the harness, not the dialog.
    QVERIFY(m_ui->logIn(freshMobile()));
    QVariantMap cached;
    // Province and city are equal, so the region should collapse to one name. The signature
    // carries markup, and the map has no fans or birthday entries, so the defaults show.
    cached.insert(QStringLiteral("data"),
                  QVariantMap { { QStringLiteral("province"), QStringLiteral("测试省") },
                                { QStringLiteral("city"), QStringLiteral("测试省") },
                                { QStringLiteral("descri"), QStringLiteral("<i>旧签名</i>") },
                                { QStringLiteral("follows"), 7 } });
    // The 800 ms delay on user/detail keeps the fresh reply away long enough to see the cached
    // values first.
    m_ui->users()->cacheUserDetail(cached);
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("user/detail=800") } }));

    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
    QCOMPARE(m_ui->text(QStringLiteral("menuRegion")), QStringLiteral("测试省"));
    QCOMPARE(m_ui->text(QStringLiteral("menuSignature")), QStringLiteral("<i>旧签名</i>"));
    // The cached signature is shown as plain text, so its tags stay visible characters.
    QCOMPARE(m_ui->findItem(QStringLiteral("menuSignature"))->property("textFormat").toInt(), 0);
    QCOMPARE(m_ui->text(QStringLiteral("menuCount_follows")), QStringLiteral("7"));
    // A count missing from the detail shows as 0; a missing birthday hides its row.
    QCOMPARE(m_ui->text(QStringLiteral("menuCount_fans")), QStringLiteral("0"));
    QVERIFY(!m_ui->isShown(QStringLiteral("menuBirthday")));

    // Waits until the delayed fresh reply replaces the cached region.
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->text(QStringLiteral("menuRegion")) != QStringLiteral("测试省"),
                             5000);
    // The fresh reply was cached as well, so the expected region is rebuilt from it. A province
    // "A" with city "B" gives "A · B"; an equal city gives just "A".
    const QVariantMap fresh = m_ui->users()->loadCachedUserDetail().value("data").toMap();
    QStringList region { fresh.value("province").toString() };
    if (fresh.value("city") != fresh.value("province"))
        region << fresh.value("city").toString();
    QCOMPARE(m_ui->text(QStringLiteral("menuRegion")), region.join(QStringLiteral(" · ")));
    QCOMPARE(m_ui->text(QStringLiteral("menuCount_fans")), fresh.value("fans").toString());
    QVERIFY(m_ui->isShown(QStringLiteral("menuBirthday")));
    QCOMPARE(m_ui->findItem(QStringLiteral("menuBirthday"))->property("text").toString(),
             fresh.value("birthday").toString());
    QCOMPARE(m_ui->text(QStringLiteral("menuNickname")), m_ui->users()->nickname());

    // The avatar toggles the menu, so a second click closes it.
    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
}

void TestLoginUi::logoutFromMenuAndThemeButton()
{
    // The expected icon follows the state before the click: starting dark gives the sun icon,
    // starting light gives the moon.
    const bool dark = m_ui->eval(QStringLiteral("AppTheme.isDark")).toBool();
    m_ui->click(QStringLiteral("themeButton"));
    QCOMPARE(m_ui->eval(QStringLiteral("AppTheme.isDark")).toBool(), !dark);
    QCOMPARE(m_ui->findItem(QStringLiteral("themeButton"))->property("iconSource").toUrl(),
             QUrl(dark ? QStringLiteral("qrc:/image/sun_line.png")
                       : QStringLiteral("qrc:/image/moon_line.png")));

    QVERIFY(m_ui->logIn(freshMobile()));
    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
    // Logging out is done only after the detail has loaded, so the logout cannot race an incoming
    // reply.
    QTRY_VERIFY(m_ui->text(QStringLiteral("menuRegion")) != QStringLiteral("加载中..."));
    m_ui->click(QStringLiteral("logoutRow"));
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
    QVERIFY(!m_ui->users()->isLoggedIn());
    QCOMPARE(m_ui->text(QStringLiteral("nicknameText")), QStringLiteral("未登录"));
    // Logging out drops the stored detail, not just the nickname.
    QVERIFY(m_ui->eval(QStringLiteral("status.userDetailData === null")).toBool());
    // After logging out, the avatar opens the login dialog again.
    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(dialogOpen());
    m_ui->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(dialogGone());

    // The next account's menu shows nothing of the previous one's detail.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("delay"), QStringLiteral("user/detail=800") } }));
    QVERIFY(m_ui->logIn(freshMobile()));
    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
    // During the delayed fetch, the new account's menu shows the loading text and a zero count
    // instead of the previous account's values.
    QCOMPARE(m_ui->text(QStringLiteral("menuRegion")), QStringLiteral("加载中..."));
    QCOMPARE(m_ui->text(QStringLiteral("menuCount_fans")), QStringLiteral("0"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_ui->text(QStringLiteral("menuRegion")) != QStringLiteral("加载中..."), 5000);
    m_ui->click(QStringLiteral("avatarButton"));
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("status.menu.opened")).toBool());
}

void TestLoginUi::answersToOtherRequestsAreIgnored()
{
    // Another login dialog (the room page has one) asks; this one stays as it is.
    openDialog();
    UserManager *users = m_ui->users();
    // The spies watch the controller the popup listens to, while the calls below bypass the popup
    // entirely.
    QSignalSpy codes(users, &UserManager::captchaSent);
    QSignalSpy failures(users, &UserManager::loginFailed);
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("fail"), QStringLiteral("captcha/sent=status:1002@1") } }));
    users->sendCaptcha(freshMobile());
    QVERIFY(codes.wait(5000));
    // The first request fails and the second succeeds, so the fault covers only the first request.
    QCOMPARE(codes.last().at(0).toBool(), false);
    users->sendCaptcha(freshMobile());
    QVERIFY(codes.wait(5000));
    QCOMPARE(codes.last().at(0).toBool(), true);
    users->loginByPhone(freshMobile(), QStringLiteral("000000"));
    QVERIFY(failures.wait(5000));
    // An empty number fails without waiting for the service; the plain QCOMPARE counts that second
    // failure at once.
    users->loginByPhone(QString(), QString());
    QCOMPARE(failures.size(), 2);

    // None of the signals above changed the popup's message, cooldown or label, because it did not
    // make those requests.
    QCOMPARE(m_ui->eval(QStringLiteral("loginPopup.errorMsg")).toString(), QString());
    QVERIFY(!m_ui->isShown(QStringLiteral("loginError")));
    QCOMPARE(m_ui->eval(QStringLiteral("loginPopup.cooldown")).toInt(), 0);
    QCOMPARE(m_ui->text(QStringLiteral("sendCodeText")), QStringLiteral("获取验证码"));
    QVERIFY(dialogOpen());

    // Its own request is still answered in it.
    m_ui->typeText(freshMobile());
    // The same fault again, this time hit by the popup's own request.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("fail"), QStringLiteral("captcha/sent=status:1002@1") } }));
    m_ui->click(QStringLiteral("sendCodeButton"));
    QTRY_COMPARE(m_ui->text(QStringLiteral("loginError")),
                 QStringLiteral("发送失败 (错误码: 1002)"));
}

MIRELO_UI_TEST_MAIN(TestLoginUi)

#include "tst_loginui.moc"
