/*
 * Checks ServiceReply, which turns a finished QNetworkReply, or bare bytes, into a kind (Ok,
 * ServiceError, NotJson, HttpError or NetworkError) with an HTTP status, a service code, an error
 * text and the parsed body. A ScriptedHttpServer serves a canned reply per path, get waits for the
 * request to finish, and each row applies one read function: readStatus, readData, readObject with
 * a Failure family, or readArray. The Failure family decides which field of a JSON object marks a
 * refusal. Further tests show that readStatus leaves the body unread, that parseObject works on
 * bytes alone, and that secrets are masked in error texts.
 */
#include "core/servicereply.h"
#include "scriptedhttpserver.h"

#include <memory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using Kind = ServiceReply::Kind;
using Failure = ServiceReply::Failure;

namespace {

// Selects which ServiceReply read function a kinds row exercises; it is registered as a metatype
// below so it can be a data column.
enum class Read { Status, Data, Object, Array };

} // namespace

Q_DECLARE_METATYPE(Read)

class TestServiceReply : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void kinds_data();
    void kinds();
    void statusLeavesTheBody();
    void parsedBytes();
    void secretsMasked_data();
    void secretsMasked();

private:
    // The finished reply of a GET on `target` ("/path?query").
    std::unique_ptr<QNetworkReply> get(const QString &target);

    // Serves the reply set for each path and records the requests it receives; it is shared by all
    // rows, and each row sets its path's reply again.
    ScriptedHttpServer m_server;
    QNetworkAccessManager m_network;
};

std::unique_ptr<QNetworkReply> TestServiceReply::get(const QString &target)
{
    // The unique_ptr owns the reply, so the reply is deleted when the caller's pointer goes out of
    // scope.
    std::unique_ptr<QNetworkReply> reply(
        m_network.get(QNetworkRequest(QUrl(m_server.baseUrl() + target))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The reply may already be finished before the spy connects, and waiting then would take the
    // full 10 s; if it never finishes, the caller gets an unfinished reply, which kinds checks
    // for.
    if (!reply->isFinished())
        finished.wait(10000);
    return reply;
}

void TestServiceReply::init()
{
    // Reading a reply has nothing to warn about.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void TestServiceReply::kinds_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<Read>("read");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("errorText"); // a part of it
    QTest::addColumn<QString>("data"); // the object or array as compact JSON, or the bytes

    // Keys in the order a JSON object lists them.
    const QString refusal = QStringLiteral(
        R"({"errcode":20010,"error_code":20010,"message":"验证码错误","status":0})");
    const QByteArray refusalBytes = refusal.toUtf8();
    const QString answer = QStringLiteral(R"({"data":{"n":1},"errcode":0,"status":1})");
    const QByteArray answerBytes = answer.toUtf8();

    // Failure::None means no field is read as a refusal.
    QTest::addRow("object") << ScriptedReply::json(answerBytes) << Read::Object << Failure::None
                            << Kind::Ok << 200 << 0 << QString() << answer;
    for (const Failure failure : { Failure::Errcode, Failure::Status }) {
        const char *family = failure == Failure::Errcode ? "errcode" : "status";
        QTest::addRow("%s: answer", family)
            << ScriptedReply::json(answerBytes) << Read::Object << failure << Kind::Ok << 200 << 0
            << QString() << answer;
        // refusal holds both errcode 20010 and status 0, so the same body is a refusal under
        // either family, with code and message taken from the body.
        QTest::addRow("%s: refusal", family)
            << ScriptedReply::json(refusalBytes) << Read::Object << failure << Kind::ServiceError
            << 200 << 20010 << QStringLiteral("验证码错误") << refusal;
    }
    QTest::addRow("a family without codes takes a refusal as the answer")
        << ScriptedReply::json(refusalBytes) << Read::Object << Failure::None << Kind::Ok << 200
        << 0 << QString() << refusal;
    // Under the errcode family a missing errcode is success; under the status family (next row) a
    // missing status is a refusal with code 0 and empty text.
    QTest::addRow("errcode: missing means success")
        << ScriptedReply::json(R"({"data":[]})") << Read::Object << Failure::Errcode << Kind::Ok
        << 200 << 0 << QString() << QStringLiteral(R"({"data":[]})");
    QTest::addRow("status: missing is a refusal without a code or message")
        << ScriptedReply::json(R"({"data":{}})") << Read::Object << Failure::Status
        << Kind::ServiceError << 200 << 0 << QString() << QStringLiteral(R"({"data":{}})");

    // NotJson leaves the object empty, so the expected data is an empty string.
    QTest::addRow("not JSON") << ScriptedReply::json("<html>502</html>") << Read::Object
                              << Failure::Status << Kind::NotJson << 200 << 0 << QString()
                              << QString();
    QTest::addRow("empty body") << ScriptedReply::json("") << Read::Object << Failure::None
                                << Kind::NotJson << 200 << 0 << QString() << QString();
    // Valid JSON of the wrong shape is also NotJson, with text naming the expected shape.
    QTest::addRow("JSON, but an array where an object is due")
        << ScriptedReply::json("[1,2]") << Read::Object << Failure::Errcode << Kind::NotJson << 200
        << 0 << QStringLiteral("not a JSON object") << QString();
    QTest::addRow("array") << ScriptedReply::json("[1,2]") << Read::Array << Failure::None
                           << Kind::Ok << 200 << 0 << QString() << QStringLiteral("[1,2]");
    QTest::addRow("JSON, but an object where an array is due")
        << ScriptedReply::json("{}") << Read::Array << Failure::None << Kind::NotJson << 200 << 0
        << QStringLiteral("not a JSON array") << QString();
    // readData parses nothing, so an empty body or HTML is an Ok answer that holds those bytes.
    QTest::addRow("bytes: an empty body is an answer")
        << ScriptedReply::json("") << Read::Data << Failure::None << Kind::Ok << 200 << 0
        << QString() << QString();
    QTest::addRow("bytes: not parsed")
        << ScriptedReply::json("<b>") << Read::Data << Failure::None << Kind::Ok << 200 << 0
        << QString() << QStringLiteral("<b>");

    // For 404 and 500 Qt reports an error whose text contains "server replied", and the valid body
    // is not parsed.
    for (const int status : { 404, 500 }) {
        QTest::addRow("HTTP %d", status)
            << ScriptedReply::json(answerBytes, status) << Read::Object << Failure::None
            << Kind::HttpError << status << 0 << QStringLiteral("server replied") << QString();
    }
    // Qt itself reports no error for a status it neither follows nor refuses.
    QTest::addRow("HTTP 300") << ScriptedReply::json(answerBytes, 300) << Read::Data
                              << Failure::None << Kind::HttpError << 300 << 0
                              << QStringLiteral("HTTP 300") << QString();
    // readStatus reports the HTTP error in the same way.
    QTest::addRow("HTTP 500, transfer only")
        << ScriptedReply::json(answerBytes, 500) << Read::Status << Failure::None << Kind::HttpError
        << 500 << 0 << QStringLiteral("server replied") << QString();
    // drop closes the connection without a reply, so the status is 0 and the text mentions the
    // closed connection.
    QTest::addRow("connection dropped")
        << ScriptedReply::drop() << Read::Object << Failure::Status << Kind::NetworkError << 0 << 0
        << QStringLiteral("closed") << QString();
}

void TestServiceReply::kinds()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(Read, read);
    QFETCH(Failure, failure);
    QFETCH(Kind, kind);
    QFETCH(int, httpStatus);
    QFETCH(int, code);
    QFETCH(QString, errorText);
    QFETCH(QString, data);

    m_server.setReply(QStringLiteral("/api/x"), reply);
    const auto networkReply = get(QStringLiteral("/api/x"));
    QVERIFY(networkReply->isFinished());
    ServiceReply result;
    switch (read) {
    case Read::Status:
        result = ServiceReply::readStatus(networkReply.get());
        break;
    case Read::Data:
        result = ServiceReply::readData(networkReply.get());
        break;
    case Read::Object:
        result = ServiceReply::readObject(networkReply.get(), failure);
        break;
    case Read::Array:
        result = ServiceReply::readArray(networkReply.get());
        break;
    }

    // isOk and failedInTransfer follow from the kind; only NetworkError and HttpError count as
    // transfer failures.
    QCOMPARE(result.kind(), kind);
    QCOMPARE(result.isOk(), kind == Kind::Ok);
    QCOMPARE(result.failedInTransfer(), kind == Kind::NetworkError || kind == Kind::HttpError);
    QCOMPARE(result.httpStatus(), httpStatus);
    QCOMPARE(result.code(), code);
    // networkError is NoError when Qt saw no error: a kind other than NetworkError and a status
    // below 400, which leaves the HTTP 300 row at NoError.
    QCOMPARE(result.networkError() == QNetworkReply::NoError,
             kind != Kind::NetworkError && httpStatus < 400);
    // Ok and ServiceError texts must match exactly (empty, or the service's message); other kinds
    // need only contain the given piece, ignoring case, since the rest of the text comes from Qt.
    if (kind == Kind::Ok || kind == Kind::ServiceError)
        QCOMPARE(result.errorText(), errorText);
    else
        QVERIFY2(result.errorText().contains(errorText, Qt::CaseInsensitive),
                 qPrintable(result.errorText()));
    // Every failure other than a service refusal must carry some text.
    QVERIFY(kind == Kind::Ok || kind == Kind::ServiceError || !result.errorText().isEmpty());

    QString seen;
    // The data is rebuilt from whichever part the read filled: the raw bytes, the array or the
    // object as compact JSON; an empty array or object gives an empty string.
    if (read == Read::Data)
        seen = QString::fromUtf8(result.data());
    else if (read == Read::Array && !result.array().isEmpty())
        seen = QString::fromUtf8(QJsonDocument(result.array()).toJson(QJsonDocument::Compact));
    else if (!result.object().isEmpty())
        seen = QString::fromUtf8(QJsonDocument(result.object()).toJson(QJsonDocument::Compact));
    QCOMPARE(seen, data);
}

void TestServiceReply::statusLeavesTheBody()
{
    m_server.setReply(QStringLiteral("/file"), ScriptedReply::json("0123456789"));
    const auto reply = get(QStringLiteral("/file"));
    // readStatus looks only at the transfer, so data() is empty and the whole body is still
    // readable from the reply.
    const ServiceReply result = ServiceReply::readStatus(reply.get());
    QVERIFY(result.isOk());
    QVERIFY(result.data().isEmpty());
    QCOMPARE(reply->readAll(), QByteArray("0123456789"));
}

void TestServiceReply::parsedBytes()
{
    const ServiceReply answer
        = ServiceReply::parseObject(R"({"errcode":0,"data":[1]})", Failure::Errcode);
    QVERIFY(answer.isOk());
    QCOMPARE(answer.object().value(QLatin1String("data")).toArray().size(), 1);

    const ServiceReply refusal = ServiceReply::parseObject(R"({"errcode":7})", Failure::Errcode);
    QCOMPARE(refusal.kind(), Kind::ServiceError);
    QCOMPARE(refusal.code(), 7);

    // A truncated object is NotJson with an error text; with no network reply involved, the HTTP
    // status is 0.
    const ServiceReply broken = ServiceReply::parseObject("{\"data\":", Failure::None);
    QCOMPARE(broken.kind(), Kind::NotJson);
    QVERIFY(!broken.errorText().isEmpty());
    QCOMPARE(broken.httpStatus(), 0);
}

void TestServiceReply::secretsMasked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("masked");

    // A 500 makes Qt's own error text carry the full request URL, query included.
    const ScriptedReply serverError = ScriptedReply::json("{}", 500);
    QTest::addRow("token in the address of an HTTP error") << "token"
                                                           << "tok-3f9a1c" << serverError << true;
    QTest::addRow("password quoted with its reserved characters")
        << "password"
        << "pa55 W&rd+/secret" << serverError << true;
    QTest::addRow("password in Chinese") << "password"
                                         << "密码很长的" << serverError << true;
    QTest::addRow("SMS code") << "code"
                              << "552199" << serverError << true;

    // echo builds a status-family refusal whose message quotes the secret back.
    const auto echo = [](const QString &secret) {
        return ScriptedReply::json(
            QStringLiteral(R"({"status":0,"error_code":20014,"message":"%1 不对"})")
                .arg(secret)
                .toUtf8());
    };
    QTest::addRow("token echoed in the service's message")
        << "token"
        << "tok-3f9a1c" << echo(QStringLiteral("tok-3f9a1c")) << true;
    QTest::addRow("password echoed in the service's message")
        << "password"
        << "hunter22" << echo(QStringLiteral("hunter22")) << true;
    // Masking three characters would also blank out ordinary words.
    QTest::addRow("a code too short to tell apart")
        << "code"
        << "552" << echo(QStringLiteral("552")) << false;
    // The same kind of value under a key that is not a secret is left as it is.
    QTest::addRow("not a secret") << "userid"
                                  << "userid-1234" << echo(QStringLiteral("userid-1234")) << false;
}

void TestServiceReply::secretsMasked()
{
    QFETCH(QString, key);
    QFETCH(QString, secret);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, masked);

    m_server.setReply(QStringLiteral("/api/login"), reply);
    // The secret is percent-encoded into the query next to page=1; the check on the server side
    // confirms it arrives unchanged after decoding.
    const QString query = QStringLiteral("page=1&%1=%2")
                              .arg(key, QString::fromLatin1(QUrl::toPercentEncoding(secret)));
    const auto networkReply = get(QStringLiteral("/api/login?") + query);
    QCOMPARE(m_server.requests(QStringLiteral("/api/login")).last().queryValue(key), secret);
    // What Qt itself would have said does hold the secret.
    const bool fromService = networkReply->error() == QNetworkReply::NoError;
    QVERIFY(fromService || networkReply->errorString().contains(QStringLiteral("page=1")));

    const ServiceReply result
        = ServiceReply::readObject(networkReply.get(), ServiceReply::Failure::Status);
    QCOMPARE(result.kind(), fromService ? Kind::ServiceError : Kind::HttpError);
    const QString text = result.errorText();
    QVERIFY(!text.isEmpty());
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    // Masked means that neither the raw nor the percent-encoded secret appears in the text.
    QCOMPARE(!text.contains(secret) && !text.contains(encoded), masked);
    // A masked service message shows *** in place of the secret; for HTTP errors the URL is kept
    // up to the path and the whole query is dropped, so no '?' remains.
    if (fromService)
        QCOMPARE(text.contains(QStringLiteral("***")), masked);
    else
        QVERIFY2(text.contains(m_server.baseUrl() + QStringLiteral("/api/login"))
                     && !text.contains(QLatin1Char('?')),
                 qPrintable(text));
}

QTEST_MAIN(TestServiceReply)
#include "tst_servicereply.moc"
