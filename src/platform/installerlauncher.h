#pragma once

#include <QString>
#include <QStringList>

// Starts a downloaded installer as a detached process with the switches for
// an unattended update.
class InstallerLauncher
{
public:
    // "/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NORESTART".
    static QStringList silentArguments();

    // False when the process could not be started.
    static bool start(const QString &installerPath);
};
