#pragma once

#include "testsigningkey.h"
#include "updateserver.h"

#include <memory>
#include <QByteArray>
#include <QObject>

class AppUpdater;
class QSignalSpy;
class QTemporaryDir;

// An updater test program: one update server the program is pointed at, a
// publisher's key made for this run, and for every test a fresh updater that
// trusts that key, whose temporary folder (where it downloads) is a new one of
// its own.
class UpdaterTestCase : public QObject
{
    Q_OBJECT

public:
    UpdaterTestCase();
    ~UpdaterTestCase() override;

protected:
    void startProgram();
    void startTest();
    void endTest();

    // Base64 of the publisher's signature over the installer.
    QString signatureOf(const QByteArray &installer) const
    {
        return QString::fromLatin1(m_publisher.signBase64(installer));
    }

    // Cancels the running download: reported during the call, exactly once,
    // as Qt's cancellation, with no progress and no file at path left.
    void cancelLeavesNothing(QSignalSpy &failed, const QString &path);

    TestSigningKey m_publisher;
    std::unique_ptr<UpdateServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<AppUpdater> m_updater;

private slots:
    void initTestCase() { startProgram(); }
    void init() { startTest(); }
    void cleanup() { endTest(); }

private:
    QByteArray m_tmpBase;
};
