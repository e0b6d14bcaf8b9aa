/*
 * Checks that an installer is only kept once its signature verifies against the publisher's key.
 * publicKeyForms hands InstallerSignature different key encodings directly. downloadIsVerified
 * runs whole downloads where the signature comes in the check reply, as a separate file or not at
 * all, and where the md5 may not match. cancelWhileSignatureIsFetched cancels while the signature
 * file is still being fetched. The server records each signature request, which tells the tests
 * whether a signature file was fetched.
 */
#include "updater/appupdater.h"
#include "updater/installersignature.h"
#include "updatertestcase.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The updater's message for any rejected signature, compared verbatim.
const QString invalidSignature = QStringLiteral("更新包签名无效，已取消安装");

QByteArray installerBody()
{
    // 200 KiB of a fixed pattern, so every run signs the same bytes. Byte i is (13·i + i/509) mod
    // 256: for example i = 509 gives (6617 + 1) mod 256 = 218.
    QByteArray body(200 * 1024, '\0');
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 13 + i / 509) & 0xff);
    return body;
}

QByteArray flipped(QByteArray bytes)
{
    // Toggles the lowest bit of byte 10, so the bytes keep their length but no longer match. The
    // input must hold more than 10 bytes.
    bytes[10] = static_cast<char>(bytes.at(10) ^ 0x01);
    return bytes;
}

// Base64 of the DER public key of a fresh key of another algorithm.
QByteArray x25519PublicKey()
{
    // A failed keygen gives a null key and so an empty result. i2d_PUBKEY allocates der itself
    // when given a null pointer, and both free calls accept null, so every path frees what it got.
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    unsigned char *der = nullptr;
    const int size = key ? i2d_PUBKEY(key, &der) : -1;
    const QByteArray result = size > 0
        ? QByteArray(reinterpret_cast<const char *>(der), size).toBase64()
        : QByteArray();
    OPENSSL_free(der);
    EVP_PKEY_free(key);
    return result;
}

} // namespace

// Only an installer signed with the publisher's key is kept: the signature
// comes in the check reply or as "<download address>.sig".
class TestUpdateSignature : public UpdaterTestCase
{
    Q_OBJECT

private slots:
    void publicKeyForms_data();
    void publicKeyForms();
    void downloadIsVerified_data();
    void downloadIsVerified();
    void cancelWhileSignatureIsFetched();

private:
    void offer(const char *route, const QByteArray &installer, const QByteArray &signatureField);
};

// Serves installer under route with its md5, runs the check and requires an update. A null
// signatureField omits the field, while an empty but non-null one sends an empty string.
void TestUpdateSignature::offer(const char *route, const QByteArray &installer,
                                const QByteArray &signatureField)
{
    m_server->setInstaller(installer);
    QJsonObject data;
    data.insert(QStringLiteral("latest_version"), QStringLiteral("0.6.0"));
    data.insert(QStringLiteral("download_url"), m_server->fileUrl(route));
    data.insert(
        QStringLiteral("md5"),
        QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex()));
    if (!signatureField.isNull())
        data.insert(QStringLiteral("signature"), QString::fromLatin1(signatureField));
    m_server->setCheckBody(
        QJsonDocument(QJsonObject { { QStringLiteral("data"), data } }).toJson());
    QSignalSpy checked(m_updater.get(), &AppUpdater::checkFinished);
    m_updater->checkForUpdate();
    QVERIFY(checked.wait(5000));
    QVERIFY(m_updater->updateAvailable());
}

void TestUpdateSignature::publicKeyForms_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("verifies");

    // der is the decoded DER public key. The trailing-bytes row appends one zero byte to it.
    const QByteArray der = QByteArray::fromBase64(m_publisher.publicKeyDer());
    // usable says whether InstallerSignature accepts the key, and verifies whether the publisher's
    // signature then checks out. Another well-formed key is usable but fails.
    QTest::addRow("raw key") << m_publisher.publicKey() << true << true;
    QTest::addRow("body of a PEM file") << m_publisher.publicKeyDer() << true << true;
    QTest::addRow("another key") << TestSigningKey::generate().publicKey() << true << false;
    QTest::addRow("empty") << QByteArray() << false << false;
    QTest::addRow("not base64") << QByteArray("not a key!") << false << false;
    // A raw key cut to 31 bytes is one byte short and is rejected.
    QTest::addRow("31 bytes") << QByteArray::fromBase64(m_publisher.publicKey()).left(31).toBase64()
                              << false << false;
    QTest::addRow("PEM body with bytes after it")
        << QByteArray(der + '\0').toBase64() << false << false;
    // A well-formed key of another algorithm is rejected as well.
    QTest::addRow("X25519 key") << x25519PublicKey() << false << false;
}

void TestUpdateSignature::publicKeyForms()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, usable);
    QFETCH(bool, verifies);

    // verify takes a file path, so the body is written to disk first.
    const QString path = QDir(m_temp->path()).filePath(QStringLiteral("setup.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(installerBody());
    file.close();

    const InstallerSignature signature(key);
    QCOMPARE(signature.hasKey(), usable);
    // sign gives raw signature bytes, not base64.
    QCOMPARE(signature.verify(path, m_publisher.sign(installerBody())), verifies);
}

void TestUpdateSignature::downloadIsVerified_data()
{
    QTest::addColumn<QByteArray>("installer");
    QTest::addColumn<bool>("inReply");
    // Null: no signature field, or no signature file (404).
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("md5Of");
    // Empty when the installer passes.
    QTest::addColumn<QString>("error");

    const QByteArray body = installerBody();
    const QByteArray valid = m_publisher.sign(body);
    // other is a valid publisher signature, but over the body without its last byte.
    const QByteArray other = m_publisher.sign(body.left(body.size() - 1));
    const QByteArray stranger = TestSigningKey::generate().sign(body);
    // ok is the empty error, meaning the download must pass.
    const QString ok;

    QTest::addRow("valid, in the reply") << body << true << valid.toBase64() << body << ok;
    // A trailing newline in a signature file is accepted. A file may also hold the raw signature
    // bytes instead of base64.
    QTest::addRow("valid, in a file") << body << false << valid.toBase64() + "\n" << body << ok;
    QTest::addRow("valid, raw bytes in a file") << body << false << valid << body << ok;
    // An empty installer with a matching signature also passes.
    QTest::addRow("valid, empty installer")
        << QByteArray("") << true << m_publisher.signBase64("") << QByteArray("") << ok;
    QTest::addRow("wrong, in the reply")
        << body << true << flipped(valid).toBase64() << body << invalidSignature;
    QTest::addRow("wrong, in a file")
        << body << false << flipped(valid).toBase64() << body << invalidSignature;
    // A null signature means no signature file at all (404), and an empty one means a file with
    // nothing in it. Both fail.
    QTest::addRow("missing") << body << false << QByteArray() << body << invalidSignature;
    QTest::addRow("empty file") << body << false << QByteArray("") << body << invalidSignature;
    QTest::addRow("not base64") << body << true << QByteArray("@@@@") << body << invalidSignature;
    // Only the first 63 bytes of a valid signature.
    QTest::addRow("truncated") << body << true << valid.left(63).toBase64() << body
                               << invalidSignature;
    QTest::addRow("over another file, in the reply")
        << body << true << other.toBase64() << body << invalidSignature;
    QTest::addRow("over another file, in a file")
        << body << false << other.toBase64() << body << invalidSignature;
    QTest::addRow("another key, in the reply")
        << body << true << stranger.toBase64() << body << invalidSignature;
    QTest::addRow("another key, in a file")
        << body << false << stranger.toBase64() << body << invalidSignature;
    // Valid once trimmed, but no signature file is that long.
    QTest::addRow("oversized file")
        << body << false << valid.toBase64() + QByteArray(4096, ' ') << body << invalidSignature;
    // The md5 describes other bytes, so the download fails on the digest before any signature file
    // is asked for.
    QTest::addRow("valid, but the digest is wrong")
        << body << true << valid.toBase64() << QByteArray("other") << "MD5 checksum mismatch";
}

void TestUpdateSignature::downloadIsVerified()
{
    QFETCH(QByteArray, installer);
    QFETCH(bool, inReply);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, md5Of);
    QFETCH(QString, error);

    // The signature file is only served when the signature is not in the reply.
    m_server->setSignatureFile(inReply ? QByteArray() : signature);
    offer("files", md5Of, inReply ? signature : QByteArray());
    // The digest is the one of md5Of, the bytes served those of installer.
    m_server->setInstaller(installer);
    // Requests made before this download are skipped, so only its own signature fetch is compared.
    const qsizetype before = m_server->signatureRequests().size();

    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    m_updater->downloadUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 10000);
    QCOMPARE(failed.count(), error.isEmpty() ? 0 : 1);
    QVERIFY(!m_updater->downloading());

    const QStringList requests = m_server->signatureRequests().mid(before);
    // No signature file is requested when the reply carries the signature, or when the md5 already
    // failed. Otherwise exactly one request is made, for the download address plus .sig.
    if (inReply || error == QLatin1String("MD5 checksum mismatch")) {
        QCOMPARE(requests, QStringList());
    } else {
        QCOMPARE(requests,
                 QStringList { QStringLiteral("/files/setup.exe.sig|MireloMusic/0.5.6") });
    }

    const QString path = m_updater->installerPath();
    if (error.isEmpty()) {
        // On success the progress ends at 1.0 and the kept file holds exactly the served bytes.
        QCOMPARE(m_updater->downloadProgress(), 1.0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        return;
    }
    QCOMPARE(failed.at(0).at(0).toString(), error);
    // On failure the progress drops back to 0 and nothing is left at the installer path. A later
    // installUpdate therefore reports a second failure, the missing file.
    QCOMPARE(m_updater->downloadProgress(), 0.0);
    QVERIFY(!QFile::exists(path));
    m_updater->installUpdate();
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("Installer file not found"));
}

void TestUpdateSignature::cancelWhileSignatureIsFetched()
{
    const QByteArray body = installerBody();
    // On this route the download is still running when the signature request reaches the server,
    // with the installer already on disk, as the checks below require.
    offer("held", body, QByteArray());
    const qsizetype before = m_server->signatureRequests().size();
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    m_updater->downloadUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->signatureRequests().size() > before, 10000);
    QCOMPARE(m_server->signatureRequests().last(),
             QStringLiteral("/held/setup.exe.sig|MireloMusic/0.5.6"));
    const QString path = m_updater->installerPath();
    QVERIFY(m_updater->downloading());
    QVERIFY(QFile::exists(path));

    // cancelLeavesNothing comes from the base case, and its QVERIFYs return only from it, so the
    // test stops here if it has failed.
    cancelLeavesNothing(failed, path);
    if (QTest::currentTestFailed())
        return;
    // After the cancel, installUpdate finds no installer and fails a second time, and
    // downloadFinished never fired.
    m_updater->installUpdate();
    QCOMPARE(failed.count(), 2);
    QCOMPARE(finished.count(), 0);
}

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "tst_updatesignature.moc"
