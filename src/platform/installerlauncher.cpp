#include "installerlauncher.h"

#include "core/logging.h"

#include <QFile>
#include <QProcess>

QStringList InstallerLauncher::silentArguments()
{
    return { QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
             QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/NORESTART") };
}

bool InstallerLauncher::createInstallerFile(QFile &file)
{
#ifdef Q_OS_WIN
    // Explicit permissions would replace the inherited ACL and could drop the
    // execute right the installer needs.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFile::ReadOwner | QFile::WriteOwner);
#endif
}

bool InstallerLauncher::start(const QString &installerPath)
{
#ifndef Q_OS_WIN
    // A download carries no execute bit; only the owner may run or change it.
    if (!QFile::setPermissions(installerPath,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qCWarning(lcPlatform) << "Cannot make installer executable:" << installerPath;
        return false;
    }
#endif
    const bool started = QProcess::startDetached(installerPath, silentArguments(), QString());
    if (!started)
        qCWarning(lcPlatform) << "Cannot start installer:" << installerPath;
    return started;
}
