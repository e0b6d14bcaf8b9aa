/*
 * Checks a service for a newer build, downloads its installer to a temp file, verifies it and
 * launches it. checkForUpdate stores the latest version, download address, MD5 and optional
 * signature. downloadUpdate streams the reply into the file, and finishDownload checks write
 * errors, transfer status and MD5 before the signature check. The signature comes from the update
 * info or, when that is empty, from a .sig file next to the installer, and m_publisher decides on
 * it. installUpdate verifies again with the remembered signature before starting the installer and
 * exiting; cancelDownload and the destructor end any download in progress and remove its file.
 */
#include "appupdater.h"

#include "core/logging.h"
#include "core/servicereply.h"
#include "core/servicerequest.h"
#include "core/servicesettings.h"
#include "installerfile.h"
#include "platform/installerlauncher.h"
#include "updateinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QTimer>

AppUpdater::AppUpdater(const QByteArray &publicKey, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_currentVersion(QStringLiteral(MIRELO_VERSION))
    , m_checkUrl(ServiceSettings::updateCheckUrl())
    , m_publisher(publicKey)
{
}

AppUpdater::~AppUpdater()
{
    // Nobody should react to a dying updater; the partial file still goes.
    const QSignalBlocker blocker(this);
    cancelDownload();
}

// The query names the platform and the running version; the answer arrives in
// onCheckReplyFinished.
void AppUpdater::checkForUpdate()
{
    QUrl url(m_checkUrl);
    url.setQuery(
        ServiceRequest::encodeQuery({ { QStringLiteral("platform"), QStringLiteral("windows") },
                                      { QStringLiteral("current_version"), m_currentVersion } }),
        QUrl::StrictMode);

    QNetworkReply *reply = m_network->get(ServiceRequest::get(url, ServiceRequest::Agent::Updater));
    connect(reply, &QNetworkReply::finished, this, &AppUpdater::onCheckReplyFinished);
}

void AppUpdater::onCheckReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();

    // A transfer failure and an answer that is not a JSON object are reported as separate
    // messages.
    const ServiceReply result = ServiceReply::readObject(reply);
    if (result.failedInTransfer()) {
        qCWarning(lcUpdater) << "Update check failed:" << result.errorText();
        emit checkFailed(result.errorText());
        return;
    }
    if (!result.isOk()) {
        qCWarning(lcUpdater) << "Update check answered with something other than a JSON object";
        emit checkFailed(QStringLiteral("Invalid response format"));
        return;
    }

    // The fields are stored even when no update exists. Only a strictly newer version sets
    // m_updateAvailable; an equal version leaves it false.
    const UpdateInfo info = UpdateInfo::fromReply(result.object());
    m_latestVersion = info.latestVersion;
    m_downloadUrl = info.downloadUrl;
    m_releaseNotes = info.releaseNotes;
    m_md5 = info.md5;
    m_signatureText = info.signature;
    m_updateAvailable = compareVersions(m_latestVersion, m_currentVersion) > 0;
    qCInfo(lcUpdater) << "Latest version" << m_latestVersion
                      << "- update available:" << m_updateAvailable;
    emit updateInfoChanged();
    emit checkFinished(m_updateAvailable);
}

void AppUpdater::downloadUpdate()
{
    // A call made while a download or signature fetch is running is ignored.
    if (m_downloading)
        return;
    if (m_downloadUrl.isEmpty()) {
        qCWarning(lcUpdater) << "The update check gave no download address";
        emit downloadFailed(QStringLiteral("No download address"));
        return;
    }
    // The version is checked before it becomes part of the installer's file name.
    if (!InstallerFile::isSafeVersion(m_latestVersion)) {
        qCWarning(lcUpdater) << "Refusing installer file name for version" << m_latestVersion;
        emit downloadFailed(QStringLiteral("Invalid installer version"));
        return;
    }

    const QString path = InstallerFile::pathFor(m_latestVersion);
    if (path.isEmpty()) {
        qCWarning(lcUpdater) << "No temp folder for the installer";
        emit downloadFailed(QStringLiteral("Cannot write to temp file: %1")
                                .arg(QStringLiteral("No temporary folder")));
        return;
    }
    m_installerPath = path;
    // Any earlier verification is forgotten, so installUpdate refuses until this download has been
    // verified.
    m_verifiedInstaller = false;
    m_verifiedSignature.clear();
    m_writeError.clear();
    QFile::remove(m_installerPath);
    m_installerFile = new QFile(m_installerPath, this);
    // On failure the file object is deleted at once, so m_installerFile is null whenever no
    // download is running.
    if (!InstallerLauncher::createInstallerFile(*m_installerFile)) {
        const QString error = m_installerFile->errorString();
        qCWarning(lcUpdater) << "Cannot create installer file" << m_installerPath << error;
        delete m_installerFile;
        m_installerFile = nullptr;
        emit downloadFailed(QStringLiteral("Cannot write to temp file: %1").arg(error));
        return;
    }

    m_downloading = true;
    m_downloadProgress = 0.0;
    emit downloadingChanged();
    emit downloadProgressChanged();

    const QUrl address = ServiceSettings::secured(QUrl(m_downloadUrl));
    QNetworkReply *reply
        = m_network->get(ServiceRequest::get(address, ServiceRequest::Agent::Updater));
    m_downloadReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &AppUpdater::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &AppUpdater::onDownloadFinished);
    // Each chunk is written as it arrives instead of buffering the whole installer in the reply.
    connect(reply, &QNetworkReply::readyRead, this, &AppUpdater::writeAvailable);
}

// Once m_writeError is set, further data is ignored. A short write or a file error records the
// error and aborts the reply, and finishDownload then reports it.
void AppUpdater::writeAvailable()
{
    if (!m_downloadReply || !m_installerFile || !m_writeError.isEmpty())
        return;
    const QByteArray data = m_downloadReply->readAll();
    if (m_installerFile->write(data) == data.size()
        && m_installerFile->error() == QFileDevice::NoError)
        return;
    // A full disk: the rest of the transfer could not be kept either.
    m_writeError = m_installerFile->errorString();
    m_downloadReply->abort();
}

void AppUpdater::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Qt reports a total of -1 when it is unknown, and the progress then stays where it was.
    // Example: 3 MB of 12 MB gives 0.25.
    if (bytesTotal <= 0)
        return;
    m_downloadProgress = static_cast<double>(bytesReceived) / static_cast<double>(bytesTotal);
    emit downloadProgressChanged();
}

void AppUpdater::onDownloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // A finished signal from any reply other than the current download's is ignored.
    if (reply && reply == m_downloadReply)
        finishDownload(reply);
}

void AppUpdater::finishDownload(QNetworkReply *reply)
{
    if (!m_downloadReply)
        return;
    const ServiceReply transfer = ServiceReply::readStatus(reply);
    const bool transferred = transfer.isOk();
    // Data still buffered is written only after a successful transfer.
    if (transferred)
        writeAvailable();
    if (m_installerFile) {
        if (!m_installerFile->flush() && m_writeError.isEmpty())
            m_writeError = m_installerFile->errorString();
        m_installerFile->close();
    }

    QString failure;
    // A write error takes precedence over a transfer error, because writeAvailable's abort would
    // otherwise be reported in its place.
    if (!m_writeError.isEmpty()) {
        QFile::remove(m_installerPath);
        failure = QStringLiteral("Cannot write to temp file: %1").arg(m_writeError);
    } else if (!transferred) {
        failure = transfer.errorText();
    } else if (!InstallerFile::matchesMd5(m_installerPath, m_md5)) {
        QFile::remove(m_installerPath);
        failure = QStringLiteral("MD5 checksum mismatch");
    }

    // The reply is cleared and disconnected before the next step, so a later signal cannot finish
    // the same download twice.
    m_downloadReply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    delete m_installerFile;
    m_installerFile = nullptr;

    // A download with no signature in the update info goes on to fetch one; m_downloading stays
    // true until endDownload runs.
    if (!failure.isEmpty())
        endDownload(failure);
    else if (m_signatureText.isEmpty())
        requestSignature();
    else
        verifyInstaller(InstallerSignature::decode(m_signatureText.toLatin1()));
}

void AppUpdater::requestSignature()
{
    QUrl address = ServiceSettings::secured(QUrl(m_downloadUrl));
    // Example: /dl/setup.exe becomes /dl/setup.exe.sig.
    address.setPath(address.path() + QStringLiteral(".sig"));
    QNetworkReply *reply
        = m_network->get(ServiceRequest::get(address, ServiceRequest::Agent::Updater));
    m_signatureReply = reply;
    // The fetch is aborted as soon as more than maxSignatureFileBytes is buffered; the finished
    // handler checks the size again.
    connect(reply, &QNetworkReply::readyRead, this, [reply] {
        if (reply->bytesAvailable() > maxSignatureFileBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &AppUpdater::onSignatureFinished);
}

void AppUpdater::onSignatureFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_signatureReply)
        return;
    m_signatureReply = nullptr;
    reply->deleteLater();
    const ServiceReply result = ServiceReply::readData(reply);
    const bool usable = result.isOk() && result.data().size() <= maxSignatureFileBytes;
    if (!usable)
        qCWarning(lcUpdater) << "No signature file for the installer:" << result.errorText();
    // A missing or oversized signature reaches verify as empty bytes, so m_publisher makes the
    // decision.
    verifyInstaller(usable ? InstallerSignature::decode(result.data()) : QByteArray());
}

void AppUpdater::verifyInstaller(const QByteArray &signature)
{
    if (!m_publisher.verify(m_installerPath, signature)) {
        qCWarning(lcUpdater) << "The installer's signature is missing or wrong; removed"
                             << m_installerPath;
        QFile::remove(m_installerPath);
        endDownload(invalidSignatureText());
        return;
    }
    // The accepted signature is kept so that installUpdate can check the file against it again.
    m_verifiedSignature = signature;
    m_verifiedInstaller = true;
    endDownload({});
}

// Every download ends here: success leaves the progress at 1.0, and failure resets it to 0.0.
void AppUpdater::endDownload(const QString &failure)
{
    m_downloading = false;
    emit downloadingChanged();

    if (failure.isEmpty()) {
        qCInfo(lcUpdater) << "Installer downloaded and verified:" << m_installerPath;
        m_downloadProgress = 1.0;
        emit downloadProgressChanged();
        emit downloadFinished();
    } else {
        qCWarning(lcUpdater) << "Installer download failed:" << failure;
        m_downloadProgress = 0.0;
        emit downloadProgressChanged();
        emit downloadFailed(failure);
    }
}

void AppUpdater::cancelDownload()
{
    bool applied = false;
    // The download reply goes first; finishDownload reports the abort and releases the file.
    if (m_downloadReply) {
        applied = true;
        QNetworkReply *reply = m_downloadReply;
        reply->abort();
        // Qt finishes an aborted transfer during abort(); should it not,
        // the cancellation is reported here all the same.
        if (m_downloadReply == reply)
            finishDownload(reply);
    }
    if (m_signatureReply) {
        applied = true;
        // The pointer is cleared and the reply disconnected before the abort, so
        // onSignatureFinished cannot run for it.
        QNetworkReply *reply = m_signatureReply;
        m_signatureReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        endDownload(reply->errorString());
    }
    if (m_installerFile) {
        applied = true;
        m_installerFile->close();
        delete m_installerFile;
        m_installerFile = nullptr;
    }
    // When anything was stopped, the file is removed, including a complete installer that was
    // still waiting for its signature.
    if (applied)
        QFile::remove(m_installerPath);
    // This resets whatever the steps above did not end through endDownload.
    if (m_downloading) {
        m_downloading = false;
        m_downloadProgress = 0.0;
        emit downloadingChanged();
        emit downloadProgressChanged();
    }
}

void AppUpdater::installUpdate()
{
    // With nothing downloaded, the call does nothing and reports nothing.
    if (m_installerPath.isEmpty())
        return;
    if (!m_verifiedInstaller || !QFile::exists(m_installerPath)) {
        emit downloadFailed(QStringLiteral("Installer file not found"));
        return;
    }
    // The file could have been changed since it was verified.
    if (!m_publisher.verify(m_installerPath, m_verifiedSignature)) {
        qCWarning(lcUpdater) << "The installer changed after its download; removed"
                             << m_installerPath;
        m_verifiedInstaller = false;
        QFile::remove(m_installerPath);
        emit downloadFailed(invalidSignatureText());
        return;
    }
    // The application exits only after the installer has started; if it fails to start, the app
    // keeps running.
    if (!InstallerLauncher::start(m_installerPath)) {
        emit downloadFailed(QStringLiteral("Failed to start installer"));
        return;
    }
    qCInfo(lcUpdater) << "Installer started; quitting in" << quitDelayMs << "ms";
    emit installStarted();
    // The same orderly exit as the tray's quit, so the queue is saved on aboutToQuit.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(quitDelayMs, app, [] { QCoreApplication::exit(0); });
}

QString AppUpdater::invalidSignatureText()
{
    // Both rejection paths, at download and at install, show this same text.
    return tr("更新包签名无效，已取消安装");
}
