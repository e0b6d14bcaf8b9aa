/*
 * Exercises the asynchronous SecretStore calls write, read and remove, with expectations for both
 * a present and an absent platform store. Every operation is started through waitFor, which gives
 * it a short-lived context object and a callback that records the Result, then runs the event loop
 * until that callback fires. SecretStoreModes::storePresent() chooses which set of expectations
 * applies. The callback tests check that a destroyed context suppresses its callback.
 */
#include "platform/secretstore.h"
#include "secretstoremodes.h"

#include <QtTest>

namespace {

// Shared by the callback and the wait loop; done is set only after result is filled, so the loop
// never returns a half-set Result.
struct Outcome
{
    bool done = false;
    SecretStore::Result result;
};

// Runs one operation and waits for its result.
template<typename Start> SecretStore::Result waitFor(Start start)
{
    // Both context and outcome are locals of this call, and the callback captures outcome by
    // reference, so the callback is only usable while this function is still waiting.
    QObject context;
    Outcome outcome;
    start(&context, [&outcome](const SecretStore::Result &result) {
        outcome.result = result;
        outcome.done = true;
    });
    // qWaitFor keeps processing events while it polls; after ten seconds qFatal aborts the whole
    // test process rather than failing only this case.
    if (!QTest::qWaitFor([&] { return outcome.done; }, 10000))
        qFatal("secret store operation did not finish");
    return outcome.result;
}

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void writeReadRemove();
    void neverWrittenInTheClear();
    void missingEntry();
    void servicesAreSeparate();
    void destroyedContextGetsNoCallback();
};

void TestSecretStore::writeReadRemove()
{
    const SecretStore store(QStringLiteral("MireloTest"));
    // Non-ASCII text and URL-special characters check that the value comes back byte for byte.
    const QString secret = QStringLiteral("令牌-abc/+=%&#-123");
    const auto written = waitFor([&](QObject *c, SecretStore::Callback done) {
        store.write(QStringLiteral("token"), secret, c, done);
    });
    const auto read = waitFor([&](QObject *c, SecretStore::Callback done) {
        store.read(QStringLiteral("token"), c, done);
    });
    const auto removed = waitFor([&](QObject *c, SecretStore::Callback done) {
        store.remove(QStringLiteral("token"), c, done);
    });
    const auto readAgain = waitFor([&](QObject *c, SecretStore::Callback done) {
        store.read(QStringLiteral("token"), c, done);
    });

    // With a store the value must round-trip, and a read after removal reports NotFound. Without
    // one, each of the four calls reports Unavailable with error text and no value.
    if (SecretStoreModes::storePresent()) {
        QCOMPARE(written.status, SecretStore::Status::Ok);
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.value, secret);
        QCOMPARE(removed.status, SecretStore::Status::Ok);
        QCOMPARE(readAgain.status, SecretStore::Status::NotFound);
    } else {
        for (const auto &result : { written, read, removed, readAgain }) {
            QCOMPARE(result.status, SecretStore::Status::Unavailable);
            QVERIFY(!result.error.isEmpty());
            QVERIFY(result.value.isEmpty());
        }
    }
}

void TestSecretStore::neverWrittenInTheClear()
{
    const SecretStore store(QStringLiteral("MireloTest"));
    // A distinctive ASCII marker lets a raw byte search find it. fromLatin1 keeps its bytes
    // identical in the stored QString.
    const QByteArray secret = "plain-marker-7Q2xZ";
    waitFor([&](QObject *c, SecretStore::Callback done) {
        store.write(QStringLiteral("vipToken"), QString::fromLatin1(secret), c, done);
    });
    // Scans the home folder and any XDG config, data and cache folders recursively, hidden files
    // included. Files that cannot be opened are skipped, and a failure names the file that holds
    // the marker.
    QStringList folders { QDir::homePath() };
    for (const char *variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
        if (qEnvironmentVariableIsSet(variable))
            folders << qEnvironmentVariable(variable);
    }
    for (const QString &folder : folders) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains(secret), qPrintable(file.fileName()));
        }
    }
}

void TestSecretStore::missingEntry()
{
    const SecretStore store(QStringLiteral("MireloTest"));
    const auto read = waitFor([&](QObject *c, SecretStore::Callback done) {
        store.read(QStringLiteral("never-written"), c, done);
    });
    const auto removed = waitFor([&](QObject *c, SecretStore::Callback done) {
        store.remove(QStringLiteral("never-written"), c, done);
    });
    if (SecretStoreModes::storePresent()) {
        // With a store present, removing an entry that never existed is not an error.
        QCOMPARE(read.status, SecretStore::Status::NotFound);
        QCOMPARE(removed.status, SecretStore::Status::Ok);
    } else {
        QCOMPARE(read.status, SecretStore::Status::Unavailable);
        QCOMPARE(removed.status, SecretStore::Status::Unavailable);
    }
}

void TestSecretStore::servicesAreSeparate()
{
    if (!SecretStoreModes::storePresent())
        QSKIP("needs a secret store");
    // The two services use the same key, so a NotFound from the second shows that entries are kept
    // per service.
    const SecretStore first(QStringLiteral("MireloTestA"));
    const SecretStore second(QStringLiteral("MireloTestB"));
    waitFor([&](QObject *c, SecretStore::Callback done) {
        first.write(QStringLiteral("token"), QStringLiteral("A"), c, done);
    });
    const auto read = waitFor([&](QObject *c, SecretStore::Callback done) {
        second.read(QStringLiteral("token"), c, done);
    });
    QCOMPARE(read.status, SecretStore::Status::NotFound);
}

void TestSecretStore::destroyedContextGetsNoCallback()
{
    const SecretStore store(QStringLiteral("MireloTest"));
    bool called = false;
    {
        // The context dies at the end of this block while the read is still pending.
        QObject context;
        store.read(QStringLiteral("token"), &context,
                   [&called](const SecretStore::Result &) { called = true; });
    }
    // A later operation finishes after the dropped one.
    waitFor([&](QObject *c, SecretStore::Callback done) {
        store.read(QStringLiteral("token"), c, done);
    });
    // called is only checked after the event loop has run the later read to completion, so the
    // dropped read had its chance to call back.
    QVERIFY(!called);
}

// Passes Modes::Both, unlike the AbsentOnly main in tst_userdata; each test here branches on
// storePresent() to cover either case.
MIRELO_SECRET_STORE_TEST_MAIN(TestSecretStore, SecretStoreModes::Modes::Both)
#include "tst_secretstore.moc"
