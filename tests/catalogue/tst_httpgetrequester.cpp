/*
 * Tests HttpGetRequester's three signals against a scripted HTTP server. It checks which of
 * dataReceived, requestFailed and requestTimeout fire, and in what order, for each kind of reply,
 * and that a newer fetch silences an older one. It also checks which headers are sent and that the
 * helper type works from QML. Outcome records every signal in order, so a test can compare the
 * whole sequence and then wait a further span to show that nothing else follows. init resets the
 * server before each test, so replies set by one test never answer another.
 */
#include "catalogue/httpgetrequester.h"
#include "catalogue/httpgetrequesterhelper.h"
#include "scriptedhttpserver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString dataPath = QStringLiteral("/data");

// Every signal of one requester, in emission order.
struct Outcome : QObject
{
    explicit Outcome(HttpGetRequester *requester)
    {
        connect(requester, &HttpGetRequester::dataReceived, this, [this](const QByteArray &data) {
            events << QStringLiteral("data");
            bodies << data;
        });
        connect(requester, &HttpGetRequester::requestFailed, this, [this](const QString &error) {
            events << QStringLiteral("failed");
            errors << error;
        });
        connect(requester, &HttpGetRequester::requestTimeout, this,
                [this] { events << QStringLiteral("timeout"); });
    }
    QStringList events;
    QList<QByteArray> bodies;
    QStringList errors;
};

} // namespace

class TestHttpGetRequester : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server.reset(); }
    void outcomes_data();
    void outcomes();
    void newerRequestReplacesOlder();
    void headers();
    void finishedRequestDoesNotTimeOut();
    void uiElement();

private:
    QString url(const QString &path = dataPath) const { return m_server.baseUrl() + path; }

    ScriptedHttpServer m_server;
};

void TestHttpGetRequester::outcomes_data()
{
    // The columns are the reply, the exact signal sequence expected, the body expected with
    // "data", and a fragment the first error must contain (empty means not checked).
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errorPart");

    QTest::addRow("body") << ScriptedReply::json(R"({"status":1})") << QStringList { "data" }
                          << QByteArray(R"({"status":1})") << QString();
    // An empty body still counts as data and arrives as an empty QByteArray.
    QTest::addRow("empty body") << ScriptedReply::json({}) << QStringList { "data" } << QByteArray()
                                << QString();
    QTest::addRow("not found") << ScriptedReply::json("missing", 404) << QStringList { "failed" }
                               << QByteArray() << QStringLiteral("Not Found");
    QTest::addRow("server error") << ScriptedReply::json("{}", 500) << QStringList { "failed" }
                                  << QByteArray() << QStringLiteral("server replied");
    // Qt reports no error for it: the body is no answer all the same.
    QTest::addRow("HTTP 300") << ScriptedReply::json("{}", 300) << QStringList { "failed" }
                              << QByteArray() << QStringLiteral("HTTP 300");
    // No error fragment is checked for a drop; only the single "failed" event is.
    QTest::addRow("connection dropped")
        << ScriptedReply::drop() << QStringList { "failed" } << QByteArray() << QString();
    // With the 300 ms limit used in outcomes, a reply that never comes gives "timeout" and then
    // "failed", with an error mentioning "cancel".
    QTest::addRow("no answer within the limit")
        << ScriptedReply::hang() << QStringList { "timeout", "failed" } << QByteArray()
        << QStringLiteral("cancel");
    // This reply comes after 1500 ms, well past the 300 ms limit, so it must end exactly like the
    // hang row and its late body must never surface.
    QTest::addRow("answer after the limit")
        << ScriptedReply::json("{}", 200, 1500) << QStringList { "timeout", "failed" }
        << QByteArray() << QStringLiteral("cancel");
}

void TestHttpGetRequester::outcomes()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QStringList, events);
    QFETCH(QByteArray, body);
    QFETCH(QString, errorPart);

    m_server.setReply(dataPath, reply);
    // With a 300 ms limit here, the 400 ms wait below outlasts any timer still pending from this
    // request.
    HttpGetRequester requester(300, nullptr);
    Outcome outcome(&requester);
    requester.fetchData(url());
    QTRY_COMPARE(outcome.events, events);
    // Nothing else follows, not even the timeout: its timer, started before,
    // would fire within a longer wait (no event marks that it did not).
    QTest::qWait(400);
    QCOMPARE(outcome.events, events);
    // A body is compared only when data arrived, since failure rows record none.
    if (events.contains(QStringLiteral("data")))
        QCOMPARE(outcome.bodies.first(), body);
    // The fragment is matched case-insensitively anywhere in the message.
    if (!errorPart.isEmpty())
        QVERIFY2(outcome.errors.first().contains(errorPart, Qt::CaseInsensitive),
                 qPrintable(outcome.errors.first()));
}

void TestHttpGetRequester::newerRequestReplacesOlder()
{
    // /slow answers after 200 ms; the fetch to /fast replaces it at once, so its "first" body must
    // never be reported.
    m_server.setReply(QStringLiteral("/slow"), ScriptedReply::json("first", 200, 200));
    m_server.setReply(QStringLiteral("/hang"), ScriptedReply::hang());
    m_server.setReply(QStringLiteral("/fast"), ScriptedReply::json("second"));

    HttpGetRequester requester(600, nullptr);
    Outcome outcome(&requester);
    requester.fetchData(url(QStringLiteral("/slow")));
    requester.fetchData(url(QStringLiteral("/fast")));
    QTRY_COMPARE(outcome.events, QStringList { "data" });
    // Longer than the delay of the replaced reply.
    QTest::qWait(400);
    QCOMPARE(outcome.events, QStringList { "data" });
    QCOMPARE(outcome.bodies, QList<QByteArray> { "second" });

    // A replaced request that would have timed out says nothing either.
    outcome.events.clear();
    outcome.bodies.clear();
    requester.fetchData(url(QStringLiteral("/hang")));
    // Waits until the /hang request has reached the server, so the replacement cancels a request
    // really in flight.
    QTRY_COMPARE(m_server.requests(QStringLiteral("/hang")).size(), 1);
    requester.fetchData(url(QStringLiteral("/fast")));
    // Longer than the timeout of the replaced request.
    QTest::qWait(900);
    // Only the /fast data arrives, even 900 ms later, past the replaced request's 600 ms limit: no
    // timeout and no failure from it.
    QCOMPARE(outcome.events, QStringList { "data" });
}

void TestHttpGetRequester::headers()
{
    m_server.setReply(dataPath, ScriptedReply::json("{}"));
    HttpGetRequester requester(5000, nullptr);
    QSignalSpy data(&requester, &HttpGetRequester::dataReceived);

    requester.fetchData(url());
    QVERIFY(data.wait());
    // With no header set, a default User-Agent is still sent; headers are looked up by lower-case
    // name.
    QCOMPARE(m_server.requests().last().headers.value("user-agent"), QByteArray("MyApp/1.0"));

    requester.setHeader("X-Token", "one");
    // Setting the same header twice keeps only the last value.
    requester.setHeader("X-Token", "two");
    requester.setHeader("X-Client", "desktop");
    requester.fetchData(url());
    QVERIFY(data.wait());
    auto sent = m_server.requests().last().headers;
    QCOMPARE(sent.value("x-token"), QByteArray("two"));
    QCOMPARE(sent.value("x-client"), QByteArray("desktop"));

    // A User-Agent set by the caller replaces the default one.
    requester.setHeader("User-Agent", "Other/2.0");
    requester.fetchData(url());
    QVERIFY(data.wait());
    QCOMPARE(m_server.requests().last().headers.value("user-agent"), QByteArray("Other/2.0"));

    // clearHeaders removes the custom headers but brings back the default User-Agent, as the
    // checks below show.
    requester.clearHeaders();
    requester.fetchData(url());
    QVERIFY(data.wait());
    sent = m_server.requests().last().headers;
    QVERIFY(!sent.contains("x-token"));
    QVERIFY(!sent.contains("x-client"));
    QCOMPARE(sent.value("user-agent"), QByteArray("MyApp/1.0"));
}

void TestHttpGetRequester::finishedRequestDoesNotTimeOut()
{
    m_server.setReply(dataPath, ScriptedReply::json("{}", 200, 50));
    HttpGetRequester requester(10000, nullptr);
    // setTimeout overrides the 10000 given at construction, and timeout reports the new value.
    requester.setTimeout(250);
    QCOMPARE(requester.timeout(), 250);
    Outcome outcome(&requester);
    requester.fetchData(url());
    QTRY_COMPARE(outcome.events, QStringList { "data" });
    // Longer than the timeout, whose timer was started before.
    QTest::qWait(500);
    QCOMPARE(outcome.events, QStringList { "data" });
}

void TestHttpGetRequester::uiElement()
{
    // Without arguments, the helper starts with a 10000 ms timeout.
    QCOMPARE(HttpGetRequesterHelper().timeout(), 10000);

    // Registered under the module and type name that the QML below imports.
    qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
    m_server.setReply(
        QStringLiteral("/suggest"),
        ScriptedReply::json(R"({"status":1,"data":[{"RecordDatas":[{"HintInfo":"晴天"}]}]})"));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import NetworkRequest 1.0
        HttpGetRequester {
            property string hint
            property string error
            onDataReceived: function(data) {
                hint = JSON.parse(data).data[0].RecordDatas[0].HintInfo
            }
            onRequestFailed: function(message) { error = message }
        })",
                      QUrl());
    // Owned here, so the element is deleted at the end of the test.
    std::unique_ptr<QObject> element(component.create());
    QVERIFY2(element, qPrintable(component.errorString()));
    // invokeMethod returns false if fetchData is not callable through the meta-object system, as
    // QML needs it to be.
    QVERIFY(QMetaObject::invokeMethod(element.get(), "fetchData",
                                      Q_ARG(QString, url(QStringLiteral("/suggest")))));
    QTRY_COMPARE(element->property("hint").toString(), QStringLiteral("晴天"));
    QVERIFY(QMetaObject::invokeMethod(element.get(), "fetchData",
                                      Q_ARG(QString, url(QStringLiteral("/nothing")))));
    // No reply is set for /nothing in this test, and the request is expected to fail, storing a
    // non-empty message through onRequestFailed.
    QTRY_VERIFY(!element->property("error").toString().isEmpty());
}

QTEST_GUILESS_MAIN(TestHttpGetRequester)
#include "tst_httpgetrequester.moc"
