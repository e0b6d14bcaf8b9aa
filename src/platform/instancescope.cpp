#include "instancescope.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QCryptographicHash>

#include <windows.h>
#else
#include <unistd.h>
#endif

namespace InstanceScope {

QString userTag()
{
#ifdef Q_OS_WIN
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        session = 0;
    // A digest keeps any user name usable in a pipe name and a file name.
    const QByteArray user = qEnvironmentVariable("USERNAME").toLower().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(user, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("s%1-%2").arg(session).arg(QString::fromLatin1(digest.left(16)));
#else
    return QStringLiteral("u%1").arg(::getuid());
#endif
}

QString scopedName(const QString &key)
{
    return key + QLatin1Char('-') + userTag();
}

} // namespace InstanceScope
