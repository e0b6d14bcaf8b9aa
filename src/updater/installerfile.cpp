#include "installerfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace InstallerFile {

bool isSafeVersion(const QString &version)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._+-]*$"));
    return allowed.match(version).hasMatch() && !version.contains(QLatin1String(".."));
}

QString pathFor(const QString &version)
{
    // Qt reports a temp folder that does not exist as empty; a relative path
    // would land in the working directory instead.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("MireloMusic_%1_setup.exe").arg(version));
}

bool matchesMd5(const QString &path, const QString &md5)
{
    if (md5.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == md5.toLower();
}

} // namespace InstallerFile
