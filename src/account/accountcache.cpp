#include "accountcache.h"

#include "app/logging.h"
#include "platform/cachedirectory.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace AccountCache {

QString playlistFile(const QString &id)
{
    if (id.isEmpty() || id.contains(QLatin1String("..")))
        return {};
    for (const QChar c : id) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return {};
    }
    return QStringLiteral("playlist_") + id + QStringLiteral(".json");
}

void write(const QString &fileName, const QJsonObject &object)
{
    if (fileName.isEmpty() || !CacheDirectory::ensure())
        return;
    QSaveFile file(CacheDirectory::filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        qCDebug(lcAccount).noquote() << "无法写入缓存文件:" << fileName;
}

QVariantMap read(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    QFile file(CacheDirectory::filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

} // namespace AccountCache
