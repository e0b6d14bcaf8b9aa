/*
 * Tests the updater class against a scripted local server: checking for updates, comparing version
 * strings, downloading an installer into the temporary folder, and verifying, cancelling or
 * refusing that installer. The base test case supplies m_server, m_updater, m_publisher and
 * m_temp, so each test reaches the network only through that server. Most tests first run a check
 * through offer(), which gives the updater the version, address, digest and publisher signature,
 * and only then call downloadUpdate(). Signal spies count emissions, and a second answered check
 * serves as a point by which any stray request would already have reached the server.
 */
#include "core/servicesettings.h"
#include "scriptedhttpserver.h"
#include "updater/appupdater.h"
#include "updater/installerfile.h"
#include "updater/updateinfo.h"
#include "updatertestcase.h"

#include <csignal>
#include <memory>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

namespace {

// Lower-case hex digest, the form the check reply carries; tests upper-case it themselves when
// they need to show that case is ignored.
QByteArray md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

QByteArray installerBody(int size)
{
    QByteArray body(size, '\0');
    // Byte i is (7i + i/251) mod 256, e.g. 0, 7, 14 … and at i=251 it is (1757+1)&0xff = 222;
    // since i/251 grows by 1 or 2 across any 256 bytes, byte i and byte i+256 always differ, so a
    // misplaced or dropped chunk changes the content and fails a body comparison.
    for (int i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return body;
}

// Wrapped, the reply is {"code":0,"data":{...}}; unwrapped, the fields sit at the top level, so
// both forms the updater reads can be served.
QByteArray checkReply(const QJsonObject &fields, bool wrapped)
{
    QJsonObject reply;
    if (wrapped) {
        reply.insert(QStringLiteral("code"), 0);
        reply.insert(QStringLiteral("data"), fields);
    } else {
        reply = fields;
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QJsonObject fields(const QString &version, const QString &url, const QString &md5,
                   const QString &notes = QStringLiteral("修复若干问题"))
{
    QJsonObject o;
    o.insert(QStringLiteral("latest_version"), version);
    o.insert(QStringLiteral("download_url"), url);
    o.insert(QStringLiteral("release_notes"), notes);
    // A null md5 leaves the key out while an empty one sends an empty string, which lets the
    // digest tests tell "no digest" from "empty digest".
    if (!md5.isNull())
        o.insert(QStringLiteral("md5"), md5);
    return o;
}

} // namespace

// Each data-driven slot is paired with a _data table; the private helpers drive one check or one
// download to its end.
class TestAppUpdater : public UpdaterTestCase
{
    Q_OBJECT

private slots:
    void compareVersions_data();
    void compareVersions();
    void checkReadsBothReplyForms_data();
    void checkReadsBothReplyForms();
    void checkFailures_data();
    void checkFailures();

    void downloadVerifiesDigest_data();
    void downloadVerifiesDigest();
    void downloadWithoutAddressFailsAndWhileRunningIsIgnored();
    void downloadAwayFromThisMachineUsesHttps();
    void unsafeVersionWritesNothing_data();
    void unsafeVersionWritesNothing();
    void unwritableTempFolder();
    void writeErrorIsReported_data();
    void writeErrorIsReported();
    void linkAtInstallerPathIsNotFollowed();
    void progressNeedsTotal_data();
    void progressNeedsTotal();
    void cancelMidDownload();
    void cancelWithoutDownloadKeepsInstaller();
    void failedDownloadIsNotInstallable();
    void destructionCancelsDownload();

private:
    void check(const QByteArray &body);
    // Offers the installer at the route ("files", "slow" or "missing") with
    // that digest, signed by the publisher.
    void offer(const char *route, const QString &md5,
               const QString &version = QStringLiteral("0.6.0"));
    void downloadToEnd(QSignalSpy &finished, QSignalSpy &failed);
};

// Waits only for checkFinished, so a reply that makes the check fail times out here after five
// seconds and fails the calling test.
void TestAppUpdater::check(const QByteArray &body)
{
    m_server->setCheckBody(body);
    QSignalSpy finished(m_updater.get(), &AppUpdater::checkFinished);
    m_updater->checkForUpdate();
    QVERIFY(finished.wait(5000));
}

void TestAppUpdater::offer(const char *route, const QString &md5, const QString &version)
{
    QJsonObject offered = fields(version, m_server->fileUrl(route), md5);
    // The signature is made over the bytes the server will send, so the digest argument, not the
    // signature, is what each test varies.
    offered.insert(QStringLiteral("signature"), signatureOf(m_server->installer()));
    check(checkReply(offered, true));
}

void TestAppUpdater::downloadToEnd(QSignalSpy &finished, QSignalSpy &failed)
{
    m_updater->downloadUpdate();
    // Waits up to ten seconds for either outcome, then requires exactly one, so a download that
    // both finishes and fails, or reports twice, is caught.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() > 0, 10000);
    QCOMPARE(finished.count() + failed.count(), 1);
}

void TestAppUpdater::compareVersions_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("sign");

    QTest::addRow("longer minor part") << "0.5.10"
                                       << "0.5.6" << 1;
    QTest::addRow("higher minor") << "0.6"
                                  << "0.5.6" << 1;
    QTest::addRow("trailing zero") << "0.5.6.0"
                                   << "0.5.6" << 0;
    QTest::addRow("major only") << "1"
                                << "0.5.6" << 1;
    QTest::addRow("equal") << "0.5.6"
                           << "0.5.6" << 0;
    QTest::addRow("older") << "0.5.5"
                           << "0.5.6" << -1;
    QTest::addRow("empty") << ""
                           << "0.5.6" << -1;
    QTest::addRow("not numeric") << "beta"
                                 << "0.5.6" << -1;
    // A part that does not read as a number counts as 0, so "0.5.x" equals "0.5.0"; a part beyond
    // int range is treated the same way.
    QTest::addRow("non-numeric part counts 0") << "0.5.x"
                                               << "0.5.0" << 0;
    QTest::addRow("out of int range counts 0") << "0.5.99999999999"
                                               << "0.5.0" << 0;
    // An empty part between dots keeps its place: "0..7" reads 0,0,7 against 0,0,6, so it is
    // newer.
    QTest::addRow("empty parts kept") << "0..7"
                                      << "0.0.6" << 1;
    // The two parts differ by more than int can hold; the row expects a positive result all the
    // same.
    QTest::addRow("extreme parts do not overflow") << "2147483647"
                                                   << "-2147483647" << 1;
}

void TestAppUpdater::compareVersions()
{
    QFETCH(QString, latest);
    QFETCH(QString, current);
    QFETCH(int, sign);
    const int result = ::compareVersions(latest, current);
    // Only the sign of the result is checked: a result of 5 gives 1 - 0 = 1, so any magnitude is
    // accepted.
    QCOMPARE((result > 0) - (result < 0), sign);
}

void TestAppUpdater::checkReadsBothReplyForms_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("hasUpdate");

    // Version and notes are read from this object whichever way it is wrapped.
    const QJsonObject newer = fields(QStringLiteral("0.5.10"), QStringLiteral("http://x/s.exe"),
                                     QStringLiteral("ab"), QStringLiteral("新功能"));
    QTest::addRow("in data object") << checkReply(newer, true) << "0.5.10"
                                    << "新功能" << true;
    QTest::addRow("at top level") << checkReply(newer, false) << "0.5.10"
                                  << "新功能" << true;

    // A top-level "data" that is not an object is passed over and the fields beside it are read
    // instead.
    QJsonObject stringData = newer;
    stringData.insert(QStringLiteral("data"), QStringLiteral("ignored"));
    QTest::addRow("data is a string") << checkReply(stringData, false) << "0.5.10"
                                      << "新功能" << true;

    // A version sent as a number reads as an empty string, and an empty version counts as older,
    // so no update is offered.
    QJsonObject numeric = newer;
    numeric.insert(QStringLiteral("latest_version"), 1);
    QTest::addRow("numeric version reads empty") << checkReply(numeric, true) << ""
                                                 << "新功能" << false;

    // Equal to the current 0.5.6: the reply reads fine but reports no update.
    QTest::addRow("same version") << checkReply(
        fields(QStringLiteral("0.5.6"), {}, {}, QStringLiteral("当前")), true)
                                  << "0.5.6"
                                  << "当前" << false;
    QTest::addRow("major 1") << checkReply(fields(QStringLiteral("1"), {}, {}), false) << "1"
                             << "修复若干问题" << true;
    // With no fields at all, version and notes read empty and the check still finishes rather than
    // failing.
    QTest::addRow("empty object") << QByteArray("{}") << ""
                                  << "" << false;
}

void TestAppUpdater::checkReadsBothReplyForms()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, latest);
    QFETCH(QString, notes);
    QFETCH(bool, hasUpdate);

    // Exactly one updateInfoChanged is expected per answered check, even when nothing is offered.
    QSignalSpy info(m_updater.get(), &AppUpdater::updateInfoChanged);
    QSignalSpy finished(m_updater.get(), &AppUpdater::checkFinished);
    const qsizetype before = m_server->checkRequests().size();
    m_server->setCheckBody(body);
    m_updater->checkForUpdate();
    QVERIFY(finished.wait(5000));

    QCOMPARE(info.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), hasUpdate);
    QCOMPARE(m_updater->updateAvailable(), hasUpdate);
    QCOMPARE(m_updater->latestVersion(), latest);
    QCOMPARE(m_updater->releaseNotes(), notes);
    QCOMPARE(m_updater->currentVersion(), QStringLiteral("0.5.6"));

    const QStringList requests = m_server->checkRequests();
    QCOMPARE(requests.size(), before + 1);
    // The recorded entry pairs the query string with the user agent, separated by '|', so both the
    // parameters sent and the program's identity are checked at once.
    QCOMPARE(requests.last(),
             QStringLiteral("platform=windows&current_version=0.5.6|MireloMusic/0.5.6"));
}

void TestAppUpdater::checkFailures_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");

    // Bodies that are not a JSON object fail with this fixed message; an empty error marks the row
    // whose message comes from the network layer.
    QTest::addRow("not json") << QString() << QByteArray("<html>") << "Invalid response format";
    QTest::addRow("json array") << QString() << QByteArray("[1,2]") << "Invalid response format";
    // The service answers 404 below "/api/nowhere": Qt's error string is passed on.
    QTest::addRow("http error") << QStringLiteral("/nowhere") << QByteArray() << QString();
}

void TestAppUpdater::checkFailures()
{
    QFETCH(QString, base);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);

    // The updater is rebuilt while MIRELO_SERVICE_BASE points below the real base, then the
    // variable is restored and reloaded at once so no later test sees it; the row still expects a
    // 404, so the rebuilt updater keeps the base it was built with.
    if (!base.isEmpty()) {
        qputenv("MIRELO_SERVICE_BASE", (m_server->serviceBase() + base).toUtf8());
        ServiceSettings::reload();
        m_updater = std::make_unique<AppUpdater>(m_publisher.publicKey());
        qputenv("MIRELO_SERVICE_BASE", m_server->serviceBase().toUtf8());
        ServiceSettings::reload();
    }
    m_server->setCheckBody(body);
    QSignalSpy failed(m_updater.get(), &AppUpdater::checkFailed);
    QSignalSpy finished(m_updater.get(), &AppUpdater::checkFinished);
    QSignalSpy info(m_updater.get(), &AppUpdater::updateInfoChanged);
    m_updater->checkForUpdate();
    QVERIFY(failed.wait(5000));
    const QString text = failed.at(0).at(0).toString();
    // For the HTTP row only the reason phrase is required, not the whole network error text.
    if (error.isEmpty())
        QVERIFY2(text.contains(QLatin1String("Not Found")), qPrintable(text));
    else
        QCOMPARE(text, error);
    // A failed check emits only checkFailed: neither checkFinished nor updateInfoChanged.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(info.count(), 0);
}

void TestAppUpdater::downloadVerifiesDigest_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("passes");

    // 300 KiB is large enough that progress is reported more than once; the rows differ only in
    // the digest offered.
    const QByteArray body = installerBody(300 * 1024);
    QTest::addRow("lower-case digest") << QString::fromLatin1(md5Hex(body)) << true;
    // The digest comparison ignores case.
    QTest::addRow("upper-case digest") << QString::fromLatin1(md5Hex(body).toUpper()) << true;
    QTest::addRow("wrong digest") << QString::fromLatin1(md5Hex("other")) << false;
    // An empty digest and an absent one both fail: the download is accepted only with a digest
    // that matches.
    QTest::addRow("empty digest") << QString(QLatin1String("")) << false;
    QTest::addRow("no digest") << QString() << false;
}

void TestAppUpdater::downloadVerifiesDigest()
{
    QFETCH(QString, md5);
    QFETCH(bool, passes);

    const QByteArray body = installerBody(300 * 1024);
    m_server->setInstaller(body);
    offer("files", md5);
    const qsizetype before = m_server->installerRequests().size();

    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy downloading(m_updater.get(), &AppUpdater::downloadingChanged);
    QSignalSpy progress(m_updater.get(), &AppUpdater::downloadProgressChanged);
    downloadToEnd(finished, failed);
    QCOMPARE(finished.count() == 1, passes);

    // The installer is named after the offered version, 0.6.0 here, inside the temporary folder
    // the base case provides.
    const QString path
        = QDir(m_temp->path()).filePath(QStringLiteral("MireloMusic_0.6.0_setup.exe"));
    QCOMPARE(m_updater->installerPath(), path);
    QCOMPARE(m_server->installerRequests().size(), before + 1);
    // Installer requests carry the same user agent as checks.
    QCOMPARE(m_server->installerRequests().last(), QStringLiteral("MireloMusic/0.5.6"));
    // downloading turns on and then off exactly once, whether or not the digest matches.
    QCOMPARE(downloading.count(), 2);
    QVERIFY(!m_updater->downloading());
    QVERIFY(progress.count() >= 2);
    if (passes) {
        QCOMPARE(m_updater->downloadProgress(), 1.0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    } else {
        // On a mismatch progress returns to 0 and the file is deleted, so nothing unverified stays
        // at the installer path.
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("MD5 checksum mismatch"));
        QCOMPARE(m_updater->downloadProgress(), 0.0);
        QVERIFY(!QFile::exists(path));
    }
}

void TestAppUpdater::downloadWithoutAddressFailsAndWhileRunningIsIgnored()
{
    QSignalSpy downloading(m_updater.get(), &AppUpdater::downloadingChanged);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy progress(m_updater.get(), &AppUpdater::downloadProgressChanged);

    // Nothing checked yet, then a check without a download address.
    m_updater->downloadUpdate();
    // The address is left empty; both this call's failure and the one before any check happen
    // before any downloading change or progress.
    check(checkReply(fields(QStringLiteral("0.6.0"), QString(), QStringLiteral("ab")), true));
    m_updater->downloadUpdate();
    // The counts are read straight after the calls with no waiting, so both failures are reported
    // synchronously.
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("No download address"));
    QCOMPARE(downloading.count(), 0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(m_updater->installerPath(), QString());
    // Cleared so the final count covers only the slow download.
    failed.clear();

    const QByteArray body = installerBody(200 * 1024);
    m_server->setInstaller(body);
    // The "slow" route keeps the first download running while the second call is made.
    offer("slow", QString::fromLatin1(md5Hex(body)));
    const qsizetype before = m_server->installerRequests().size();
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    m_updater->downloadUpdate();
    QCOMPARE(downloading.count(), 1);
    const int progressSoFar = static_cast<int>(progress.count());
    // A call while a download runs is ignored: no second downloadingChanged, no progress change,
    // and, below, no second request at the server.
    m_updater->downloadUpdate();
    QCOMPARE(downloading.count(), 1);
    QCOMPARE(progress.count(), progressSoFar);
    // A second download would have been asked for at once, long before the
    // first one ends.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(m_server->installerRequests().size(), before + 1);
    QCOMPARE(failed.count(), 0);
}

void TestAppUpdater::downloadAwayFromThisMachineUsesHttps()
{
    // A proxy on this machine sees "CONNECT host:port" for https and the
    // whole address for plain http.
    ScriptedHttpServer proxy;
    // The address uses plain http and a host other than this machine; the expected CONNECT to port
    // 443 shows that it is fetched over https.
    check(checkReply(fields(QStringLiteral("0.6.0"),
                            QStringLiteral("http://files.example.org/MireloMusic_setup.exe"),
                            QStringLiteral("ab")),
                     true));
    // The proxy is set after the check, so only the download goes through it.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    m_updater->downloadUpdate();
    const bool answered = failed.wait(5000);
    // The application proxy is cleared before any verify, since a failed verify returns at once
    // and would leave the proxy in place for later tests.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QVERIFY(answered);
    QVERIFY(!proxy.requests().isEmpty());
    QCOMPARE(proxy.requests().first().method, QByteArray("CONNECT"));
    QCOMPARE(proxy.requests().first().target, QByteArray("files.example.org:443"));
}

void TestAppUpdater::unsafeVersionWritesNothing_data()
{
    QTest::addColumn<QString>("version");
    // Each value is refused by isSafeVersion: separators, parent references, consecutive dots, a
    // drive or a root.
    QTest::addRow("parent folder") << "../../evil";
    QTest::addRow("slash") << "1.0/x";
    QTest::addRow("backslash") << "1.0\\x";
    QTest::addRow("dots inside") << "1..0";
    QTest::addRow("drive") << "C:1.0";
    QTest::addRow("absolute") << "/tmp/x";
}

void TestAppUpdater::unsafeVersionWritesNothing()
{
    QFETCH(QString, version);
    QVERIFY(!InstallerFile::isSafeVersion(version));

    m_server->setInstaller(installerBody(1024));
    // The check accepts the version as it is; only the download refuses it.
    offer("files", QStringLiteral("ab"), version);
    QCOMPARE(m_updater->latestVersion(), version);
    const qsizetype before = m_server->installerRequests().size();

    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy downloading(m_updater.get(), &AppUpdater::downloadingChanged);
    m_updater->downloadUpdate();
    // Refused synchronously, before downloading is ever set.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Invalid installer version"));
    QCOMPARE(downloading.count(), 0);
    // A check answered by the same server: a download asked for before it
    // would have arrived by now.
    offer("files", QStringLiteral("ab"), version);
    QCOMPARE(m_server->installerRequests().size(), before);
    // Nothing is written in the temporary folder, hidden files included, and no entry matching
    // *evil* appears in the folder above it.
    QVERIFY(QDir(m_temp->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(QDir(m_temp->path() + QStringLiteral("/.."))
                .entryList({ QStringLiteral("*evil*") })
                .isEmpty());
}

void TestAppUpdater::unwritableTempFolder()
{
    // TMPDIR names a folder that does not exist, so the installer file cannot be opened; the
    // failure comes straight from downloadUpdate with no downloading change.
    qputenv("TMPDIR", QDir(m_temp->path()).filePath(QStringLiteral("missing/folder")).toUtf8());
    offer("files", QStringLiteral("ab"));
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy downloading(m_updater.get(), &AppUpdater::downloadingChanged);
    m_updater->downloadUpdate();
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.at(0).at(0).toString().startsWith(QLatin1String("Cannot write to temp file: ")),
             qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(downloading.count(), 0);
    QVERIFY(!m_updater->downloading());
}

void TestAppUpdater::writeErrorIsReported_data()
{
    QTest::addColumn<int>("roomBytes");
    QTest::addRow("disk full from the start") << 0;
    QTest::addRow("disk full after 64 KiB") << 64 * 1024;
}

void TestAppUpdater::writeErrorIsReported()
{
    QFETCH(int, roomBytes);
    const QByteArray body = installerBody(1024 * 1024);
    m_server->setInstaller(body);
    offer("files", QString::fromLatin1(md5Hex(body)));
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);

    // A file size limit makes every write beyond it fail as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above because by default it ends the process when a write crosses the
    // limit; ignored, the write returns an error the updater can report.
    rlimit old {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit limited = old;
    // With roomBytes 0 the first write fails; with 65536 the first 64 KiB are written and the
    // failure comes mid-download.
    limited.rlim_cur = static_cast<rlim_t>(roomBytes);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    // The guard restores the limit even when a verify returns early, so later tests can write
    // files again.
    const auto restore = qScopeGuard([&old] { setrlimit(RLIMIT_FSIZE, &old); });
    downloadToEnd(finished, failed);

    QCOMPARE(finished.count(), 0);
    const QString error = failed.at(0).at(0).toString();
    QVERIFY2(error.startsWith(QLatin1String("Cannot write to temp file: ")), qPrintable(error));
    // The prefix must be followed by the system's reason for the failure.
    QVERIFY(error.size() > int(qstrlen("Cannot write to temp file: ")));
    QVERIFY(!m_updater->downloading());
    QCOMPARE(m_updater->downloadProgress(), 0.0);
    // The partial file is removed after a write failure.
    QVERIFY(!QFile::exists(m_updater->installerPath()));
}

void TestAppUpdater::linkAtInstallerPathIsNotFollowed()
{
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString path
        = QDir(m_temp->path()).filePath(QStringLiteral("MireloMusic_0.6.0_setup.exe"));
    // A symbolic link with the installer's name, pointing at a file in another folder, is in place
    // before the check and download.
    QVERIFY(QFile::link(victim, path));

    const QByteArray body = installerBody(32 * 1024);
    m_server->setInstaller(body);
    offer("files", QString::fromLatin1(md5Hex(body)));
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    downloadToEnd(finished, failed);
    QCOMPARE(finished.count(), 1);

    // The link is replaced by a regular file: the other file still holds "keep" and the installer
    // path holds the downloaded bytes.
    QVERIFY(!QFileInfo(path).isSymLink());
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("keep"));
    QFile installer(path);
    QVERIFY(installer.open(QIODevice::ReadOnly));
    QCOMPARE(installer.readAll(), body);
    // The new file grants no read or write access to group or others.
    QCOMPARE(QFileInfo(path).permissions()
                 & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
}

void TestAppUpdater::progressNeedsTotal_data()
{
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("emissions");

    // The priming call at 1 of 4 sets progress to 0.25; with a total of -1 or 0 the next call
    // leaves it there and emits nothing.
    QTest::addRow("unknown total") << 10LL << -1LL << 0.25 << 0;
    QTest::addRow("zero total") << 10LL << 0LL << 0.25 << 0;
    // 30 of 40 gives 0.75 and one emission.
    QTest::addRow("known total") << 30LL << 40LL << 0.75 << 1;
}

void TestAppUpdater::progressNeedsTotal()
{
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(double, progress);
    QFETCH(int, emissions);

    // onDownloadProgress is invoked by name through the meta-object, so it has to stay an
    // invokable slot taking (qlonglong, qlonglong).
    QVERIFY(QMetaObject::invokeMethod(m_updater.get(), "onDownloadProgress", Q_ARG(qlonglong, 1),
                                      Q_ARG(qlonglong, 4)));
    QSignalSpy spy(m_updater.get(), &AppUpdater::downloadProgressChanged);
    QVERIFY(QMetaObject::invokeMethod(m_updater.get(), "onDownloadProgress",
                                      Q_ARG(qlonglong, received), Q_ARG(qlonglong, total)));
    QCOMPARE(spy.count(), emissions);
    QCOMPARE(m_updater->downloadProgress(), progress);
}

void TestAppUpdater::cancelMidDownload()
{
    const QByteArray body = installerBody(400 * 1024);
    m_server->setInstaller(body);
    offer("slow", QString::fromLatin1(md5Hex(body)));

    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    m_updater->downloadUpdate();
    const QString path = m_updater->installerPath();
    // The slow route lets the test see progress above 0 and bytes on disk before the download
    // ends.
    QTRY_VERIFY(m_updater->downloadProgress() > 0.0);
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QVERIFY(m_updater->downloadProgress() < 1.0);

    // A failed verify inside cancelLeavesNothing ends only that helper, so the test checks for a
    // failure and stops here.
    cancelLeavesNothing(failed, path);
    if (QTest::currentTestFailed())
        return;

    // Nothing of the cancelled download arrives after an answered check.
    offer("slow", QString::fromLatin1(md5Hex(body)));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(path));

    // With the file gone, installUpdate fails with a message instead of starting anything.
    m_updater->installUpdate();
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("Installer file not found"));
}

void TestAppUpdater::cancelWithoutDownloadKeepsInstaller()
{
    const QByteArray body = installerBody(64 * 1024);
    m_server->setInstaller(body);
    offer("files", QString::fromLatin1(md5Hex(body)));
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    downloadToEnd(finished, failed);
    QCOMPARE(finished.count(), 1);

    QSignalSpy downloading(m_updater.get(), &AppUpdater::downloadingChanged);
    // Cancelling with no download running changes nothing: the verified installer, progress 1.0
    // and the downloading state all stay.
    m_updater->cancelDownload();
    QVERIFY(QFile::exists(m_updater->installerPath()));
    QCOMPARE(m_updater->downloadProgress(), 1.0);
    QCOMPARE(downloading.count(), 0);
    QCOMPARE(failed.count(), 0);
}

void TestAppUpdater::failedDownloadIsNotInstallable()
{
    // The "missing" route answers 404, so the download fails with the network layer's reason.
    offer("missing", QStringLiteral("ab"));
    QSignalSpy finished(m_updater.get(), &AppUpdater::downloadFinished);
    QSignalSpy failed(m_updater.get(), &AppUpdater::downloadFailed);
    downloadToEnd(finished, failed);
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.at(0).at(0).toString().contains(QLatin1String("Not Found")),
             qPrintable(failed.at(0).at(0).toString()));
    // The partial file stays, but only a verified file is ever started.
    QVERIFY(QFile::exists(m_updater->installerPath()));

    m_updater->installUpdate();
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("Installer file not found"));
}

void TestAppUpdater::destructionCancelsDownload()
{
    m_server->setInstaller(installerBody(400 * 1024));
    offer("slow", QStringLiteral("ab"));
    m_updater->downloadUpdate();
    const QString path = m_updater->installerPath();
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    // Destroying the updater mid-download removes the partial file without cancelDownload being
    // called first.
    m_updater.reset();
    QVERIFY(!QFile::exists(path));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication; these tests open no windows.
QTEST_GUILESS_MAIN(TestAppUpdater)
#include "tst_appupdater.moc"
