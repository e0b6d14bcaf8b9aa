// The files the program reads back from its cache folder, written with the
// input and read by the program's own loaders: the first byte picks the file
// ('A' the queue, 'B' the recent list, 'C' the lyric window settings, 'D' an
// account cache, 'E' the player settings), the rest is its content. What was
// loaded must be usable: the current song inside the queue, settings inside
// their ranges, the lyric windows on the screen.
#include "account/accountcache.h"
#include "fuzzsupport.h"
#include "lyrics/lyricsconfigmanager.h"
#include "platform/cachedirectory.h"
#include "player/playbacksettings.h"
#include "player/playliststore.h"
#include "player/playqueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

const QString accountId = QStringLiteral("10000001");
const QSize screen(1920, 1080);

void store(const QString &path, const QByteArray &content)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(content) == content.size());
}

void queue(const QByteArray &content)
{
    store(PlaylistStore::queuePath(), content);
    PlayQueue queue;
    const float restore = queue.load();
    FUZZ_CHECK(queue.current() == -1 || queue.hasCurrent());
    FUZZ_CHECK(restore < 0 || queue.hasCurrent());
}

void recent(const QByteArray &content)
{
    store(PlaylistStore::recentPath(), content);
    PlayQueue queue;
    queue.loadRecent();
}

void lyricWindows(const QByteArray &content)
{
    store(LyricsConfigManager::configFilePath(), content);
    // One object for the whole run: it writes its file when it goes.
    static LyricsConfigManager *config = new LyricsConfigManager(screen);
    config->resetToDefaults();
    config->loadConfig();
    FUZZ_CHECK(config->scale() >= LyricsConfigManager::minimumScale
               && config->scale() <= LyricsConfigManager::maximumScale);
    FUZZ_CHECK(config->horizontalWidth() > 0 && config->horizontalWidth() <= screen.width());
    FUZZ_CHECK(config->horizontalHeight() > 0 && config->horizontalHeight() <= screen.height());
    FUZZ_CHECK(config->verticalWidth() > 0 && config->verticalWidth() <= screen.width());
    FUZZ_CHECK(config->verticalHeight() > 0 && config->verticalHeight() <= screen.height());
    const QRect area(QPoint(0, 0), screen);
    FUZZ_CHECK(area.intersects(QRect(config->horizontalX(), config->horizontalY(),
                                     config->horizontalWidth(), config->horizontalHeight())));
    FUZZ_CHECK(area.intersects(QRect(config->verticalX(), config->verticalY(),
                                     config->verticalWidth(), config->verticalHeight())));
}

void accountCache(const QByteArray &content)
{
    store(CacheDirectory::filePath(AccountCache::folderOf(accountId) + QLatin1Char('/')
                                   + QLatin1String(AccountCache::userDetailFile)),
          content);
    AccountCache::read(accountId, QString::fromLatin1(AccountCache::userDetailFile));
}

void playerSettings(const QByteArray &content)
{
    store(PlaybackSettings::filePath(), content);
    const PlaybackSettings settings;
    FUZZ_CHECK(settings.volume() >= 0 && settings.volume() <= 100);
    FUZZ_CHECK(PlaybackSettings::speeds().contains(settings.speed()));
    const int mode = settings.playMode();
    FUZZ_CHECK(mode >= 0 && mode < PlayOrder::modeCount);
    FUZZ_CHECK(std::isfinite(settings.linearVolume()));
}

using Loader = void (*)(const QByteArray &);
const Loader loaders[] = { queue, recent, lyricWindows, accountCache, playerSettings };
constexpr size_t loaderCount = sizeof loaders / sizeof loaders[0];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start("fuzz_storedfiles");
    // In memory where the system offers it: every input is written to a file.
    static std::unique_ptr<QTemporaryDir> cache = QDir(QStringLiteral("/dev/shm")).exists()
        ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/mirelo-fuzz-XXXXXX"))
        : std::make_unique<QTemporaryDir>();
    qputenv("MIRELO_CACHE_DIR", cache->path().toUtf8());
    CacheDirectory::ensure();
    QDir(CacheDirectory::path()).mkpath(AccountCache::folderOf(accountId));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // 'A' (65) picks the first file.
    const size_t loader = (data[0] + loaderCount - 65 % loaderCount) % loaderCount;
    loaders[loader](FuzzSupport::bytes(data + 1, size - 1));
    return 0;
}
