#pragma once

#include "installersignature.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the update service for a newer version, downloads its installer into
// the temp folder, verifies the announced MD5 digest and the publisher's
// signature, and starts the installer, after which the program quits.
class AppUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY updateInfoChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY updateInfoChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateInfoChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)

public:
    // publicKey: the key installers must be signed with (see InstallerSignature).
    explicit AppUpdater(const QByteArray &publicKey, QObject *parent = nullptr);
    ~AppUpdater() override;

    QString currentVersion() const { return m_currentVersion; }
    QString latestVersion() const { return m_latestVersion; }
    QString releaseNotes() const { return m_releaseNotes; }
    bool updateAvailable() const { return m_updateAvailable; }
    double downloadProgress() const { return m_downloadProgress; }
    bool downloading() const { return m_downloading; }
    // Path of the last download's installer; empty before the first download.
    QString installerPath() const { return m_installerPath; }

    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE void downloadUpdate();
    Q_INVOKABLE void installUpdate();
    Q_INVOKABLE void cancelDownload();

    // Delay between a started installer and the orderly quit of the program.
    static constexpr int quitDelayMs = 500;
    // A signature file is 88 characters of base64; anything much longer is no signature.
    static constexpr qint64 maxSignatureFileBytes = 1024;
    // What downloadFailed says about an installer whose signature is missing or wrong.
    static QString invalidSignatureText();

signals:
    void updateInfoChanged();
    void downloadProgressChanged();
    void downloadingChanged();
    void checkFinished(bool hasUpdate);
    void checkFailed(const QString &error);
    void downloadFinished();
    void downloadFailed(const QString &error);
    void installStarted();

private slots:
    void onCheckReplyFinished();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinished();
    void onSignatureFinished();

private:
    void writeAvailable();
    void finishDownload(QNetworkReply *reply);
    void requestSignature();
    void verifyInstaller(const QByteArray &signature);
    // Ends a download that failed (with its reason) or was verified (empty).
    void endDownload(const QString &failure);

    QNetworkAccessManager *m_network;
    const QString m_currentVersion;
    QString m_latestVersion;
    QString m_releaseNotes;
    QString m_downloadUrl;
    QString m_md5;
    QString m_signatureText;
    bool m_updateAvailable = false;
    QPointer<QNetworkReply> m_downloadReply;
    QFile *m_installerFile = nullptr;
    QString m_installerPath;
    double m_downloadProgress = 0.0;
    bool m_downloading = false;
    const QString m_checkUrl;
    bool m_verifiedInstaller = false;
    const InstallerSignature m_publisher;
    QPointer<QNetworkReply> m_signatureReply;
    QByteArray m_verifiedSignature;
    // Why the installer file could not be written; empty while it can.
    QString m_writeError;
};
