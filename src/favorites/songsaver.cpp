/*
 * Copies a song's cached audio file into a music folder under a readable, numbered name. save()
 * copies at once when the cache file is complete. Otherwise it queues the song in m_waiting and
 * watches the media cache folder; checkWaiting() copies each queued song once its file is cached,
 * and downloadFailed() drops songs whose download ended. Each copy goes to a hidden part file and
 * is renamed into place only after it is complete.
 */
#include "songsaver.h"

#include "core/logging.h"
#include "platform/cachedirectory.h"
#include "platform/safefilename.h"
#include "player/audiocache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr qint64 copyChunk = 256 * 1024;
// Room left in a file name for " (n)" and ".mp3".
constexpr int suffixBytes = 16;

QString numberedName(const QString &base, int number)
{
    // Number 1 has no suffix: base "A - B" gives "A - B.mp3", and number 2 gives "A - B (2).mp3".
    if (number <= 1)
        return base + QStringLiteral(".mp3");
    return QStringLiteral("%1 (%2).mp3").arg(base).arg(number);
}

bool copyContent(QFile &from, QFile &to)
{
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(copyChunk);
        if (chunk.isEmpty() && from.error() != QFile::NoError)
            return false;
        // A short write, e.g. on a full disk, fails the copy, and the caller then deletes the part
        // file.
        if (to.write(chunk) != chunk.size())
            return false;
    }
    return to.flush();
}

} // namespace

SongSaver::SongSaver(QObject *parent)
    : SongSaver(defaultFolder(), parent)
{
}

SongSaver::SongSaver(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SongSaver::checkWaiting);
}

QString SongSaver::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
        + QStringLiteral("/Mirelo音乐");
}

QString SongSaver::baseName(const QString &title, const QString &singer)
{
    const QString text = singer.trimmed().isEmpty()
        ? title.trimmed()
        : title.trimmed() + QStringLiteral(" - ") + singer.trimmed();
    // The name is capped 16 bytes below the maximum, so " (999).mp3" still fits.
    return SafeFileName::fromText(text, SafeFileName::defaultMaxBytes - suffixBytes);
}

QString SongSaver::copyInto(const QString &source, const QString &folder, const QString &baseName,
                            QString *error)
{
    // error must point to a string: every failure path writes to it and returns an empty name.
    if (!QDir().mkpath(folder)) {
        *error = tr("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        *error = tr("无法读取缓存文件");
        return {};
    }
    static int counter = 0;
    // The part file sits hidden in the target folder, so the final rename stays within one
    // directory. The process id and a call counter keep parallel saves apart, e.g. ".A -
    // B.4123-2.part".
    const QString part = QStringLiteral("%1/.%2.%3-%4.part")
                             .arg(folder, baseName)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);
    QFile to(part);
    // NewOnly refuses an existing file, so a leftover part is never overwritten.
    if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = tr("无法写入文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const bool copied = copyContent(from, to);
    to.close();
    if (!copied) {
        QFile::remove(part);
        *error = tr("写入文件失败");
        return {};
    }
    // QFile::rename never replaces an existing file, so a name taken in the
    // meantime only moves the copy on to the next number.
    for (int number = 1; number < 1000; ++number) {
        const QString name = numberedName(baseName, number);
        const QString target = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(part, target))
            return name;
        // The rename failed while the name is still free, so another number would not help.
        if (!QFileInfo::exists(target))
            break;
    }
    // Reached after 999 taken names or a failed rename; the part file is removed in both cases.
    QFile::remove(part);
    *error = tr("无法命名文件 %1").arg(numberedName(baseName, 1));
    return {};
}

bool SongSaver::save(const QString &title, const QString &songhash, const QString &singername)
{
    SongInfo song;
    song.title = title;
    song.songhash = songhash;
    song.singername = singername;
    return save(song);
}

bool SongSaver::save(const SongInfo &song)
{
    // Without a cache file name the song cannot be found in the cache, so nothing is queued.
    if (AudioCache::fileName(song).isEmpty()) {
        qCWarning(lcFavorites) << "歌曲没有缓存文件，无法保存:" << song.songhash;
        emit failed(tr("无法保存: %1").arg(song.title));
        return false;
    }
    if (AudioCache::isCached(song)) {
        copyNow(song);
        // True means copied or queued; whether the copy worked is reported only through saved or
        // failed.
        return true;
    }
    // A song already waiting is not queued twice and emits no second waiting signal.
    for (const SongInfo &waiting : std::as_const(m_waiting)) {
        if (waiting.songhash == song.songhash)
            return true;
    }
    m_waiting.append(song);
    // The cache folder changes when a finished download takes its final name.
    if (!m_watcher.directories().contains(CacheDirectory::mediaPath())) {
        AudioCache::ensureDirectory();
        m_watcher.addPath(CacheDirectory::mediaPath());
    }
    qCDebug(lcFavorites) << "等待下载完成后保存:" << song.songhash;
    emit waiting(song.title);
    // It may have finished between the first look and the watch.
    checkWaiting();
    return true;
}

void SongSaver::copyNow(const SongInfo &song)
{
    QString error;
    const QString name = copyInto(AudioCache::filePath(song), m_folder,
                                  baseName(song.title, song.singername), &error);
    if (name.isEmpty()) {
        qCWarning(lcFavorites).noquote() << "保存歌曲失败:" << song.songhash << error;
        emit failed(tr("保存失败: %1").arg(error));
        return;
    }
    const QString path = m_folder + QLatin1Char('/') + name;
    qCInfo(lcFavorites).noquote() << "歌曲已保存到" << path;
    emit saved(name, path);
}

void SongSaver::downloadFailed(const QString &cachePath)
{
    // Iterates over a copy because matching songs are removed from m_waiting inside the loop.
    const QList<SongInfo> waiting = m_waiting;
    for (const SongInfo &song : waiting) {
        if (AudioCache::filePath(song) != cachePath)
            continue;
        m_waiting.removeIf([&song](const SongInfo &entry) { return entry.isSameSong(song); });
        qCWarning(lcFavorites) << "下载未完成，无法保存:" << song.songhash;
        emit failed(tr("下载未完成，无法保存: %1").arg(song.title));
    }
    // The watch is dropped once nothing waits, so later cache changes no longer reach
    // checkWaiting().
    if (m_waiting.isEmpty() && !m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

void SongSaver::checkWaiting()
{
    const QList<SongInfo> waiting = m_waiting;
    for (const SongInfo &song : waiting) {
        if (!AudioCache::isCached(song))
            continue;
        // Removed before copying, so each song is copied once even if checkWaiting() runs again.
        m_waiting.removeIf([&song](const SongInfo &entry) { return entry.isSameSong(song); });
        copyNow(song);
    }
    if (m_waiting.isEmpty() && !m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}
