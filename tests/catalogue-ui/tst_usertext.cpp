/*
 * Checks, row by row, that text with percent signs, plus signs and query separators reaches a
 * ScriptedHttpServer unchanged in seven kinds of request. Each row builds a fresh harness and
 * sends the text either through the search box or straight through UserManager or Recommendation.
 * It then waits for the request on that row's path and checks every key that must carry the text,
 * once with sentValue and once with the recorded request's queryValue.
 */
#include "account/usermanager.h"
#include "catalogue/recommendation.h"
#include "scriptedhttpserver.h"
#include "uitestcase.h"

#include <QSignalSpy>
#include <QtTest>

// Whatever the user types reaches the music service exactly as typed, in
// every request that carries it: "%41" arrives as the three characters "%41".
class TestUserText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void arrivesAsTyped_data();
    void arrivesAsTyped();

private:
    // Answers every path the test uses with fixed JSON; its recorded requests are cleared before
    // each row.
    ScriptedHttpServer m_server;
    // Created in init and destroyed in cleanup, so no controller state or login carries from one
    // row to the next.
    std::unique_ptr<UiHarness> m_ui;
};

namespace {

// Computed once during static initialization, before main runs; only the two search rows load it.
const QByteArray host = UiHarness::searchHostDocument();

// The value of `key` as a server reads the request line: split at "&" and
// "=", "+" taken as a blank, then percent-decoded as UTF-8.
QString sentValue(const RecordedRequest &request, const QString &key)
{
    const qsizetype question = request.target.indexOf('?');
    // The returned marker can never equal any row's text, so QCOMPARE fails and prints it.
    if (question < 0)
        return QStringLiteral("<no query>");
    const QList<QByteArray> pairs = request.target.mid(question + 1).split('&');
    for (const QByteArray &pair : pairs) {
        const qsizetype equals = pair.indexOf('=');
        QByteArray name = pair.left(equals);
        // A pair with no "=" has an empty value.
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Plus becomes a blank before percent-decoding. For example, a client that encodes
        // properly sends "pw%2541x%252B", which decodes back to "pw%41x%2B", but an unencoded
        // "a+b" would arrive as "a b" and fail.
        name.replace('+', ' ');
        value.replace('+', ' ');
        // Names are decoded too, so an encoded key still matches; the first matching pair wins.
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(name)) == key)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    return QStringLiteral("<no %1>").arg(key);
}

} // namespace

void TestUserText::initTestCase()
{
    m_server.useAsService();
    // One login reply, with a token and a user id, serves both login paths.
    const ScriptedReply loggedIn
        = ScriptedReply::json(R"({"status":1,"data":{"token":"tok","userid":42}})");
    m_server.setReply(QStringLiteral("/api/login"), loggedIn);
    m_server.setReply(QStringLiteral("/api/login/cellphone"), loggedIn);
    m_server.setReply(QStringLiteral("/api/captcha/sent"), ScriptedReply::json(R"({"status":1})"));
    m_server.setReply(QStringLiteral("/api/search"),
                      ScriptedReply::json(R"({"errcode":0,"data":{"total":0,"info":[]}})"));
    m_server.setReply(QStringLiteral("/api/search/suggest"),
                      ScriptedReply::json(R"({"status":1,"data":[]})"));
    m_server.setReply(QStringLiteral("/api/playlist/track/all"),
                      ScriptedReply::json(R"({"status":1,"data":{"songs":[]}})"));
}

void TestUserText::init()
{
    // Cleared per row so that requests(path).last() below can only be a request of this row.
    m_server.clearRequests();
    m_ui = std::make_unique<UiHarness>(UiHarness::Pages);
}

void TestUserText::cleanup()
{
    m_ui.reset();
}

void TestUserText::arrivesAsTyped_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("text");

    // Seven request kinds times three texts gives 21 rows, named like "login: pw%41x%2B".
    const QStringList requests { "search",      "suggestions",      "login",        "sms code",
                                 "phone login", "account playlist", "home playlist" };
    // The texts mix a percent escape, a malformed escape "%zz", and the separators "+", "&", "="
    // and "#", each of which a careless encoder would alter.
    const QStringList texts { "pw%41x%2B", "%41%E4%B8%AD", "a+b&c=d%zz#e" };
    for (const QString &request : requests) {
        for (const QString &text : texts)
            QTest::addRow("%s: %s", qPrintable(request), qPrintable(text)) << request << text;
    }
}

void TestUserText::arrivesAsTyped()
{
    QFETCH(QString, request);
    QFETCH(QString, text);

    // Path of the request and the keys that must carry the text.
    QString path;
    QStringList keys;
    UserManager *users = m_ui->users();
    // Typing alone must produce the suggestion request; only the search row presses Return.
    if (request == "search" || request == "suggestions") {
        const QString error = m_ui->load(host);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_ui->click(QStringLiteral("searchField"));
        m_ui->typeText(text);
        if (request == "search") {
            m_ui->pressKey(Qt::Key_Return);
            path = QStringLiteral("/api/search");
        } else {
            path = QStringLiteral("/api/search/suggest");
        }
        keys << QStringLiteral("keywords");
    } else if (request == "login") {
        // The same text goes into both fields, so both keys are checked against it.
        users->login(text, text);
        path = QStringLiteral("/api/login");
        keys << QStringLiteral("username") << QStringLiteral("password");
    } else if (request == "sms code") {
        users->sendCaptcha(text);
        path = QStringLiteral("/api/captcha/sent");
        keys << QStringLiteral("mobile");
    } else if (request == "phone login") {
        users->loginByPhone(text, text);
        path = QStringLiteral("/api/login/cellphone");
        keys << QStringLiteral("mobile") << QStringLiteral("code");
    } else if (request == "account playlist") {
        // The spy exists before login is called, so the fetch is issued only once the scripted
        // login reply has been handled.
        QSignalSpy loggedIn(users, &UserManager::loginSuccess);
        users->login(QStringLiteral("user"), QStringLiteral("password"));
        QVERIFY(loggedIn.wait(5000));
        users->fetchPlaylistDetail(text);
        path = QStringLiteral("/api/playlist/track/all");
        keys << QStringLiteral("id");
    } else {
        m_ui->recommendation()->fetchPlaylistTracks(text);
        path = QStringLiteral("/api/playlist/track/all");
        keys << QStringLiteral("id");
    }

    // Polls for up to 5 s for a request on the path to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(path).isEmpty(), 5000);
    const RecordedRequest sent = m_server.requests(path).last();
    // Both decodings must give back the typed text unchanged.
    for (const QString &key : std::as_const(keys)) {
        QCOMPARE(sentValue(sent, key), text);
        QCOMPARE(sent.queryValue(key), text);
    }
}

MIRELO_UI_TEST_MAIN(TestUserText)

#include "tst_usertext.moc"
