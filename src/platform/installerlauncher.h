#pragma once

#include <QString>
#include <QStringList>

class QFile;

// Starts a downloaded installer as a detached process with the switches for
// an unattended update.
class InstallerLauncher
{
public:
    // "/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NORESTART".
    static QStringList silentArguments();

    // Creates the file a new installer is downloaded into, exclusively (never
    // through a file or link already there); on Unix only its owner may read
    // or write it, on Windows the user's temp folder already keeps it private.
    static bool createInstallerFile(QFile &file);

    // False when the process could not be started.
    static bool start(const QString &installerPath);
};
