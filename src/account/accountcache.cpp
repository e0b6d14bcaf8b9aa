/*
 * Keeps one JSON file per kind of account data in a folder named after the account below the cache
 * directory. folderOf and playlistFile vet the userid and the file name, and pathOf joins them.
 * write and read both go through pathOf, so an unusable part turns a write into a no-op and a read
 * into an empty map. removeAll deletes the account folder and also the same-named files lying
 * directly in the cache directory.
 */
#include "accountcache.h"

#include "core/logging.h"
#include "platform/cachedirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace AccountCache {

namespace {

// Empty when either part is unusable; userid "42" with "a.json" gives the cache path of
// "account_42/a.json".
QString pathOf(const QString &userid, const QString &fileName)
{
    const QString folder = folderOf(userid);
    if (folder.isEmpty() || fileName.isEmpty())
        return {};
    return CacheDirectory::filePath(folder + QLatin1Char('/') + fileName);
}

} // namespace

QString playlistFile(const QString &id)
{
    if (id.isEmpty() || id.contains(QLatin1String("..")))
        return {};
    for (const QChar c : id) {
        // Rejects control characters and the listed separators and wildcards, so "a/b" yields an
        // empty name.
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return {};
    }
    return QStringLiteral("playlist_") + id + QStringLiteral(".json");
}

QString folderOf(const QString &userid)
{
    // Only 1 to 20 ASCII digits pass: "42" gives "account_42", while "-1" or "4a" give empty.
    if (userid.isEmpty() || userid.size() > 20)
        return {};
    for (const QChar c : userid) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    return QStringLiteral("account_") + userid;
}

void write(const QString &userid, const QString &fileName, const QJsonObject &object)
{
    const QString path = pathOf(userid, fileName);
    // The account folder is created first because QSaveFile puts its temporary file beside the
    // target.
    if (path.isEmpty() || !CacheDirectory::ensure()
        || !QDir(CacheDirectory::path()).mkpath(folderOf(userid)))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // Until commit the target is untouched, so a failed write keeps the previous cache file.
    if (!file.commit())
        qCDebug(lcAccount).noquote() << "无法写入缓存文件:" << fileName;
}

QVariantMap read(const QString &userid, const QString &fileName)
{
    const QString path = pathOf(userid, fileName);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void removeAll(const QString &userid)
{
    const QDir cache(CacheDirectory::path());
    const QString folder = folderOf(userid);
    if (!folder.isEmpty() && cache.exists(folder)
        && !QDir(cache.filePath(folder)).removeRecursively())
        qCWarning(lcAccount).noquote() << "无法删除账号缓存:" << folder;
    // Name filters match only files at the top level, so files inside account folders are not
    // touched here.
    const QStringList unowned
        = cache.entryList({ QString::fromLatin1(userDetailFile), QString::fromLatin1(playlistsFile),
                            QStringLiteral("playlist_*.json") },
                          QDir::Files);
    for (const QString &name : unowned) {
        // The play queue's own file shares the pattern.
        if (name != QLatin1String("playlist_cache.json"))
            QFile::remove(cache.filePath(name));
    }
}

} // namespace AccountCache
