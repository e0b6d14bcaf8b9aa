/*
 * Keeps the media cache within the size limit set in AppSettings, reports its usage, clears it and
 * moves it to another folder. A lastPlayed map orders songs for eviction; it is loaded from a JSON
 * index in the folder and saved after each change. setCurrentSong marks the playing song, which
 * both eviction and clearing skip. refresh recomputes usage from the files on disk, and
 * enforceLimit calls it first, so it always works on current figures. A move copies files on a
 * worker thread; finishMove then runs on this object's thread and either switches the folder and
 * deletes the originals, or removes the partial copies.
 */
#include "cachemanager.h"

#include "audiocache.h"
#include "core/jsonfile.h"
#include "core/logging.h"
#include "lyrics/lyriccache.h"
#include "platform/appsettings.h"
#include "platform/cachedirectory.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const QLatin1String lastPlayedKey("lastPlayed");
const QString songSuffix = QStringLiteral(".mp3");
const QString partSuffix = QStringLiteral(".part");

// The song's hash when name is a complete song file of the cache, else "".
QString songOf(const QString &name)
{
    if (!name.endsWith(songSuffix))
        return {};
    // "abc123.mp3" gives "abc123"; "a.b.mp3" gives "a.b", which isSafeHash refuses.
    const QString hash = name.chopped(songSuffix.size());
    return AudioCache::isSafeHash(hash) ? hash : QString();
}

QString lyricFileName(const QString &songhash)
{
    // Only the file name of LyricCache's path is kept, so callers look for it in whichever folder
    // they are scanning.
    return QFileInfo(LyricCache::filePath(songhash)).fileName();
}

bool isLyricFile(const QString &name)
{
    return !LyricCache::songOfFile(name).isEmpty();
}

QFileInfoList cacheFiles(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool removeFile(const QString &path)
{
    if (QFile::remove(path))
        return true;
    qCWarning(lcPlayer) << "无法删除缓存文件:" << path;
    return false;
}
} // namespace

CacheManager::CacheManager(AppSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // The media path must be set before loadIndex, which reads the index from that folder.
    CacheDirectory::setMediaPath(m_settings->cacheFolder());
    connect(m_settings, &AppSettings::cacheLimitChanged, this, &CacheManager::limitChanged);
    loadIndex();
}

CacheManager::~CacheManager()
{
    // Blocks until a move in progress has finished copying.
    if (m_moveThread)
        m_moveThread->wait();
}

QString CacheManager::folder() const
{
    return QDir::toNativeSeparators(CacheDirectory::mediaPath());
}

qint64 CacheManager::limit() const
{
    return m_settings->cacheLimit();
}

QVariantList CacheManager::limitChoices()
{
    const qint64 mib = AppSettings::mebibyte;
    // The trailing 0 is the "no limit" choice; enforceLimit treats a cap of 0 or less as
    // unlimited.
    return { 500 * mib, 1024 * mib, 2048 * mib, 5120 * mib, 10240 * mib, qint64(0) };
}

void CacheManager::setLimit(qint64 bytes)
{
    m_settings->setCacheLimit(bytes);
    // Lowering the limit evicts songs at once.
    enforceLimit();
}

void CacheManager::setCoverFolders(const QStringList &folders)
{
    m_coverFolders = folders;
}

void CacheManager::setCurrentSong(const QString &songhash)
{
    m_current = songhash;
    // m_current is kept even for an unsafe hash so that eviction and clearing still compare
    // against it; only a safe hash gets a play time.
    if (!AudioCache::isSafeHash(songhash))
        return;
    m_lastPlayed.insert(songhash, QDateTime::currentMSecsSinceEpoch());
    saveIndex();
}

void CacheManager::refresh()
{
    qint64 songs = 0;
    qint64 lyrics = 0;
    for (const QFileInfo &file : cacheFiles(CacheDirectory::mediaPath())) {
        const QString name = file.fileName();
        // Temporary .part files count as song bytes; other files such as the index count in
        // neither total.
        if (!songOf(name).isEmpty() || name.endsWith(partSuffix))
            songs += file.size();
        else if (isLyricFile(name))
            lyrics += file.size();
    }
    qint64 covers = 0;
    for (const QString &coverFolder : std::as_const(m_coverFolders)) {
        QDirIterator it(coverFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            covers += it.fileInfo().size();
        }
    }
    m_songBytes = songs;
    m_lyricBytes = lyrics;
    m_coverBytes = covers;
    emit usageChanged();
}

void CacheManager::downloadCompleted(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = CacheDirectory::mediaPath();
    // Acts only when the finished file lies outside the current folder, which happens after a
    // move.
    if (file.isFile() && QDir(file.absolutePath()) != QDir(folder)) {
        // Finished into the folder the cache has just left.
        const QString target = QDir(folder).filePath(file.fileName());
        // An existing target wins and the stray file is deleted; otherwise rename, then copy when
        // rename fails. The source is removed only if one of the three succeeds.
        if (QFile::exists(target) || QFile::rename(path, target) || QFile::copy(path, target))
            QFile::remove(path);
    }
    enforceLimit();
}

QList<CacheManager::Entry> CacheManager::songs() const
{
    QList<Entry> entries;
    for (const QFileInfo &file : cacheFiles(CacheDirectory::mediaPath())) {
        const QString hash = songOf(file.fileName());
        if (hash.isEmpty())
            continue;
        // A song missing from the index falls back to its file's modification time.
        const qint64 played = m_lastPlayed.value(hash, file.lastModified().toMSecsSinceEpoch());
        entries.append({ hash, played, file.size() });
    }
    return entries;
}

QStringList CacheManager::enforceLimit()
{
    refresh();
    QStringList removed;
    const qint64 cap = limit();
    // Cover bytes are not counted against the limit.
    qint64 used = m_songBytes + m_lyricBytes;
    if (cap <= 0 || used <= cap)
        return removed;

    QList<Entry> candidates = songs();
    // Oldest play first, ties by hash so the order is fixed; with a 500 MiB cap and 520 MiB used,
    // songs go oldest first until 500 MiB or less remain.
    std::sort(candidates.begin(), candidates.end(), [](const Entry &a, const Entry &b) {
        return a.lastPlayed != b.lastPlayed ? a.lastPlayed < b.lastPlayed : a.songhash < b.songhash;
    });
    const QDir dir(CacheDirectory::mediaPath());
    for (const Entry &entry : std::as_const(candidates)) {
        if (used <= cap)
            break;
        // The playing song is kept even if the cache stays over the cap.
        if (entry.songhash == m_current)
            continue;
        // A failed delete leaves used unchanged and the loop tries the next song.
        if (!removeFile(dir.filePath(entry.songhash + songSuffix)))
            continue;
        used -= entry.bytes;
        const QFileInfo lyric(dir.filePath(lyricFileName(entry.songhash)));
        // The song's lyric counted toward used, so its size comes off too.
        if (lyric.isFile() && QFile::remove(lyric.filePath()))
            used -= lyric.size();
        m_lastPlayed.remove(entry.songhash);
        removed.append(entry.songhash);
    }
    if (!removed.isEmpty()) {
        qCInfo(lcPlayer) << "缓存超出上限，已删除" << removed.size() << "首最久未播放的歌曲";
        saveIndex();
        // Refreshed again so the reported usage matches the disk after deletions.
        refresh();
    }
    return removed;
}

int CacheManager::clear()
{
    const QDir dir(CacheDirectory::mediaPath());
    int removed = 0;
    for (const QFileInfo &file : cacheFiles(dir.path())) {
        const QString name = file.fileName();
        const QString hash = songOf(name);
        // Only song and lyric files other than the current song's; the index and .part files are
        // not matched here.
        const bool song = !hash.isEmpty() && hash != m_current;
        const bool lyric = isLyricFile(name) && name != lyricFileName(m_current);
        if ((song || lyric) && removeFile(file.filePath()))
            ++removed;
    }
    // Downloads of this run are still being written and stay.
    removed += AudioCache::removeOrphanedParts();
    for (const QString &coverFolder : std::as_const(m_coverFolders)) {
        QDirIterator it(coverFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The current song's cover copy is still shown by the desktop.
            const bool current = !m_current.isEmpty() && it.fileInfo().baseName() == m_current;
            if (!current && removeFile(path))
                ++removed;
        }
    }
    // value() gives 0 when the current song has no entry, and then nothing is carried over.
    const qint64 currentPlayed = m_lastPlayed.value(m_current);
    m_lastPlayed.clear();
    if (currentPlayed > 0)
        m_lastPlayed.insert(m_current, currentPlayed);
    saveIndex();
    qCInfo(lcPlayer) << "已清除缓存:" << removed << "个文件";
    refresh();
    return removed;
}

void CacheManager::moveTo(const QString &folder)
{
    const QString source = CacheDirectory::mediaPath();
    // The folder dialog gives a file address.
    const QUrl address(folder.trimmed());
    const QString chosen = address.isLocalFile() ? address.toLocalFile() : folder.trimmed();
    const QString target = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    auto refuse = [this](const QString &message) {
        // Refusals are queued so that moveFinished always arrives after moveTo returns, as it does
        // for a real move.
        QMetaObject::invokeMethod(
            this, [this, message] { emit moveFinished(false, message); }, Qt::QueuedConnection);
    };
    if (isMoving())
        return refuse(tr("缓存正在移动中"));
    if (target.isEmpty() || QDir::isRelativePath(target))
        return refuse(tr("请选择一个文件夹"));
    if (QDir(target) == QDir(source))
        return refuse(tr("缓存已在该文件夹中"));

    // Unfinished downloads complete where they began and follow afterwards.
    QStringList names;
    for (const QFileInfo &file : cacheFiles(source)) {
        const QString name = file.fileName();
        // The index travels with the songs, so their play times survive the move.
        if (!songOf(name).isEmpty() || isLyricFile(name) || name == QLatin1String(indexFileName))
            names.append(name);
    }
    // Shared pointers let the worker fill in results that the finished handler reads after the
    // thread has ended.
    auto copied = std::make_shared<QStringList>();
    auto error = std::make_shared<QString>();
    m_moveThread = QThread::create([source, target, names, copied, error] {
        if (!QDir().mkpath(target) || !QFileInfo(target).isWritable()) {
            *error = tr("无法在该位置创建缓存文件夹");
            return;
        }
        const QDir from(source);
        const QDir to(target);
        for (const QString &name : names) {
            const QString destination = to.filePath(name);
            // QFile::copy does not overwrite an existing file, so any old copy at the destination
            // is removed first.
            if (QFileInfo(destination).isFile())
                QFile::remove(destination);
            if (!QFile::copy(from.filePath(name), destination)) {
                *error = tr("无法复制缓存文件: %1").arg(name);
                return;
            }
            copied->append(name);
        }
    });
    m_moveThread->setObjectName(QStringLiteral("CacheMove"));
    // With this as the context, the handler runs on this object's thread.
    connect(m_moveThread, &QThread::finished, this, [this, target, copied, error] {
        // m_moveThread is cleared before finishMove emits movingChanged and moveFinished.
        m_moveThread->deleteLater();
        m_moveThread = nullptr;
        finishMove(target, *copied, *error);
    });
    m_moveThread->start();
    emit movingChanged();
}

void CacheManager::finishMove(const QString &target, const QStringList &copied,
                              const QString &error)
{
    const QString source = CacheDirectory::mediaPath();
    QDir from(source);
    const QDir to(target);
    // On error only the copies are removed; the source folder and settings are left as they were.
    if (!error.isEmpty()) {
        for (const QString &name : copied)
            QFile::remove(to.filePath(name));
        qCWarning(lcPlayer) << "移动缓存失败:" << target << error;
        emit movingChanged();
        emit moveFinished(false, tr("%1，仍使用原来的缓存文件夹").arg(error));
        return;
    }
    // A target equal to the default folder is stored as an empty string.
    const bool isDefault = QDir(target) == QDir(CacheDirectory::path());
    CacheDirectory::setMediaPath(isDefault ? QString() : target);
    m_settings->setCacheFolder(isDefault ? QString() : target);
    // Originals are deleted only after the new folder is in effect.
    for (const QString &name : copied)
        from.remove(name);
    // The default folder also holds the program's own files and stays.
    if (from != QDir(CacheDirectory::path()))
        QDir().rmdir(source);
    qCInfo(lcPlayer) << "缓存已移动到:" << target;
    emit folderChanged();
    emit movingChanged();
    refresh();
    emit moveFinished(true, tr("缓存已移动到 %1").arg(QDir::toNativeSeparators(target)));
}

QString CacheManager::sizeText(qint64 bytes)
{
    // 1536 MiB gives 1536 / 102.4 = 15 tenths, so "1.5 GB"; 2048 MiB gives 20 tenths, so "2 GB".
    const double mib = double(bytes) / double(AppSettings::mebibyte);
    if (mib >= 1024.0) {
        // One decimal, none when it is 0: "2 GB", "1.5 GB".
        const double tenths = std::round(mib / 102.4);
        return std::fmod(tenths, 10.0) == 0.0
            ? QStringLiteral("%1 GB").arg(qint64(tenths / 10.0))
            : QStringLiteral("%1 GB").arg(tenths / 10.0, 0, 'f', 1);
    }
    // Whole MiB are rounded, so 1023.6 MiB shows as "1024 MB".
    if (mib >= 1.0)
        return QStringLiteral("%1 MB").arg(qRound(mib));
    // 1536 bytes gives qRound(1.5) = 2, so "2 KB".
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(qRound(double(bytes) / 1024.0));
    return QStringLiteral("%1 B").arg(bytes);
}

void CacheManager::loadIndex()
{
    // When ok stays false, every song takes its file's time instead of an index value.
    bool ok = false;
    const QJsonObject times
        = JsonFile::read(CacheDirectory::mediaFilePath(QLatin1String(indexFileName)), &ok)
              .value(lastPlayedKey)
              .toObject();
    m_lastPlayed.clear();
    // Only songs still on disk are kept; one the index misses counts from
    // its file's time.
    for (const QFileInfo &file : cacheFiles(CacheDirectory::mediaPath())) {
        const QString hash = songOf(file.fileName());
        if (hash.isEmpty())
            continue;
        const QJsonValue known = times.value(hash);
        m_lastPlayed.insert(hash,
                            ok && known.isDouble() ? known.toInteger()
                                                   : file.lastModified().toMSecsSinceEpoch());
    }
    // A rebuilt index is written only when songs exist to fill it.
    if (!ok && !m_lastPlayed.isEmpty()) {
        qCInfo(lcPlayer) << "缓存索引缺失或损坏，已按文件时间重建";
        saveIndex();
    }
}

void CacheManager::saveIndex() const
{
    QJsonObject times;
    // Times are stored as milliseconds since the epoch, which loadIndex reads back with isDouble
    // and toInteger.
    for (auto it = m_lastPlayed.constBegin(); it != m_lastPlayed.constEnd(); ++it)
        times.insert(it.key(), it.value());
    const QString path = CacheDirectory::mediaFilePath(QLatin1String(indexFileName));
    if (!JsonFile::write(path, QJsonObject { { lastPlayedKey, times } }))
        qCWarning(lcPlayer) << "无法保存缓存索引:" << path;
}
