/*
 * Holds the desktop lyrics' window geometry for the horizontal, vertical and mini-player forms,
 * along with lock, orientation, scale, font size and dark mode, and keeps them in a JSON file in
 * the cache folder. Construction fills in defaults from the available area. loadConfig then
 * overwrites the members the file gives valid values for, and checkLoadedValues pulls the scale
 * and the windows back into range. The destructor writes everything back. Changes are announced
 * through configChanged.
 */
#include "lyricsconfigmanager.h"

#include "core/logging.h"
#include "platform/cachedirectory.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QSize primaryAvailableArea()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return QSize(1920, 1080);
}

QList<QRect> availableScreens()
{
    QList<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    // An empty list would make fitOnScreen skip every check, so the primary area placed at the
    // origin is used as the only screen.
    if (areas.isEmpty())
        areas.append(QRect(QPoint(0, 0), primaryAvailableArea()));
    return areas;
}

// How far a window at `position` (of `length`) must move to show `margin` of
// itself inside [start, end).
// Counted wide: from the far ends of the int range it is more than an int holds.
qint64 shiftIntoRange(qint64 position, qint64 length, qint64 start, qint64 end, qint64 margin)
{
    // lowest is the position at which exactly margin of the window remains past start. With
    // position -700, length 600, start 0, end 1920 and margin 100, lowest is -500, so the result
    // is +200. A position above end - margin gives a negative shift instead.
    const qint64 lowest = start - length + margin;
    const qint64 highest = end - margin;
    if (position < lowest)
        return lowest - position;
    if (position > highest)
        return highest - position;
    return 0;
}

// A missing member, another JSON type or a number that is no int keeps the value.
void readInt(const QJsonObject &object, QLatin1String key, int &value)
{
    const QJsonValue json = object.value(key);
    if (!json.isDouble())
        return;
    const double number = json.toDouble();
    // Rejects fractions such as 1.5 and numbers outside the int range, which a plain cast could
    // not represent.
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return;
    value = static_cast<int>(number);
}

void readBool(const QJsonObject &object, QLatin1String key, bool &value)
{
    const QJsonValue json = object.value(key);
    if (json.isBool())
        value = json.toBool();
}

void readRect(const QJsonObject &object, QLatin1String key, int &x, int &y, int &width, int &height)
{
    // A key that is present but does not hold an object reads as an empty object, so all four
    // values stay unchanged.
    if (!object.contains(key))
        return;
    const QJsonObject rect = object.value(key).toObject();
    readInt(rect, QLatin1String("x"), x);
    readInt(rect, QLatin1String("y"), y);
    readInt(rect, QLatin1String("width"), width);
    readInt(rect, QLatin1String("height"), height);
}

} // namespace

LyricsConfigManager::LyricsConfigManager(QObject *parent)
    : LyricsConfigManager(primaryAvailableArea(), availableScreens(), parent)
{
}

LyricsConfigManager::LyricsConfigManager(QSize availableArea, QObject *parent)
    : LyricsConfigManager(availableArea, { QRect(QPoint(0, 0), availableArea) }, parent)
{
}

// Defaults come first, so loadConfig only has to overwrite the members the file gives valid values
// for.
LyricsConfigManager::LyricsConfigManager(QSize availableArea, QList<QRect> screens, QObject *parent)
    : QObject(parent)
    , m_screenWidth(availableArea.width())
    , m_screenHeight(availableArea.height())
    , m_screens(std::move(screens))
{
    applyDefaultGeometry();
    loadConfig();
}

LyricsConfigManager::~LyricsConfigManager()
{
    // Every destruction writes the current settings to the file, whether they were loaded or
    // defaulted.
    saveConfig();
}

QString LyricsConfigManager::configFilePath()
{
    return CacheDirectory::filePath(QStringLiteral("lyrics_config.json"));
}

void LyricsConfigManager::applyDefaultGeometry()
{
    m_horizontalWidth = 600;
    m_horizontalHeight = 150;
    m_verticalWidth = 180;
    m_verticalHeight = 300;
    // For a 1920x1080 area, the horizontal window is 600x150 at (660, 880): centred, and 50 above
    // the bottom edge.
    m_horizontalX = (m_screenWidth - m_horizontalWidth) / 2;
    m_horizontalY = m_screenHeight - m_horizontalHeight - 50;
    m_verticalX = m_screenWidth - m_verticalWidth - 20;
    m_verticalY = (m_screenHeight - m_verticalHeight) / 2;
    m_miniPlayerX = m_screenWidth - miniPlayerSize.width() - 20;
    m_miniPlayerY = m_screenHeight - miniPlayerSize.height() - 60;
}

void LyricsConfigManager::setScale(double value)
{
    // qFuzzyCompare treats nearly equal doubles as equal, so tiny changes emit nothing.
    if (qFuzzyCompare(m_scale, value))
        return;
    m_scale = value;
    emit configChanged();
}

void LyricsConfigManager::loadConfig()
{
    const QString path = configFilePath();
    QFile file(path);
    if (!file.exists()) {
        qCDebug(lcLyrics) << "歌词配置文件不存在，使用默认值";
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();

    const QJsonDocument doc = QJsonDocument::fromJson(data);
    // Only unparsable JSON is rejected here; a valid array becomes an empty object below and
    // leaves every value as it was.
    if (doc.isNull()) {
        qCWarning(lcLyrics) << "歌词配置文件格式错误";
        return;
    }
    const QJsonObject root = doc.object();
    readRect(root, QLatin1String("horizontal"), m_horizontalX, m_horizontalY, m_horizontalWidth,
             m_horizontalHeight);
    readRect(root, QLatin1String("vertical"), m_verticalX, m_verticalY, m_verticalWidth,
             m_verticalHeight);
    // The mini player's size is fixed; these locals only absorb any width and height in the file,
    // and both are then discarded.
    int miniWidth = miniPlayerSize.width();
    int miniHeight = miniPlayerSize.height();
    readRect(root, QLatin1String("miniPlayer"), m_miniPlayerX, m_miniPlayerY, miniWidth,
             miniHeight);
    readBool(root, QLatin1String("locked"), m_locked);
    readBool(root, QLatin1String("isVertical"), m_isVertical);
    const QJsonValue scale = root.value(QLatin1String("scale"));
    // The scale is taken unchecked here and corrected in checkLoadedValues.
    if (scale.isDouble())
        m_scale = scale.toDouble();
    readInt(root, QLatin1String("fontSize"), m_fontSize);
    readBool(root, QLatin1String("isDark"), m_isDark);
    // Runs before configChanged, so listeners never see out-of-range values.
    checkLoadedValues();

    qCDebug(lcLyrics).noquote() << "歌词配置已加载:" << path;
    emit configChanged();
}

void LyricsConfigManager::checkLoadedValues()
{
    // NaN, infinities, zero and negatives fall back to 1.0, while other values outside
    // [minimumScale, maximumScale] are clamped to the nearer bound.
    if (!std::isfinite(m_scale) || m_scale <= 0) {
        qCWarning(lcLyrics) << "歌词配置的缩放比例不可用，使用默认值:" << m_scale;
        m_scale = 1.0;
    } else if (m_scale < minimumScale || m_scale > maximumScale) {
        const double clamped = std::clamp(m_scale, minimumScale, maximumScale);
        qCWarning(lcLyrics) << "歌词配置的缩放比例超出范围:" << m_scale << "改为" << clamped;
        m_scale = clamped;
    }
    fitOnScreen("horizontal", m_horizontalX, m_horizontalY, m_horizontalWidth, m_horizontalHeight,
                QSize(600, 150));
    fitOnScreen("vertical", m_verticalX, m_verticalY, m_verticalWidth, m_verticalHeight,
                QSize(180, 300));
    int miniWidth = miniPlayerSize.width();
    int miniHeight = miniPlayerSize.height();
    fitOnScreen("miniPlayer", m_miniPlayerX, m_miniPlayerY, miniWidth, miniHeight, miniPlayerSize);
}

void LyricsConfigManager::fitOnScreen(const char *form, int &x, int &y, int &width, int &height,
                                      QSize defaultSize) const
{
    if (m_screens.isEmpty())
        return;
    // A width or a height that is not positive replaces both with the form's default size.
    if (width <= 0 || height <= 0) {
        qCWarning(lcLyrics) << "歌词配置的窗口大小不可用，使用默认值:" << form << width << height;
        width = defaultSize.width();
        height = defaultSize.height();
    }
    // The widest and tallest screens may be different screens, so each dimension is limited by the
    // largest screen in that dimension alone.
    int widest = 0;
    int tallest = 0;
    for (const QRect &screen : m_screens) {
        widest = std::max(widest, screen.width());
        tallest = std::max(tallest, screen.height());
    }
    if (width > widest || height > tallest) {
        qCWarning(lcLyrics) << "歌词配置的窗口大于屏幕，已缩小:" << form << width << height;
        width = std::min(width, widest);
        height = std::min(height, tallest);
    }

    // The smallest move that shows enough of the window on some screen.
    const qint64 marginX = std::min(width, visibleMargin);
    const qint64 marginY = std::min(height, visibleMargin);
    qint64 bestCost = -1;
    qint64 bestDx = 0;
    qint64 bestDy = 0;
    // The cost is the Manhattan length of the move. A screen where enough of the window already
    // shows costs 0, and then nothing moves. On a tie, the earlier screen in m_screens wins.
    for (const QRect &screen : m_screens) {
        const qint64 dx
            = shiftIntoRange(x, width, screen.left(), qint64(screen.right()) + 1, marginX);
        const qint64 dy
            = shiftIntoRange(y, height, screen.top(), qint64(screen.bottom()) + 1, marginY);
        const qint64 cost = std::abs(dx) + std::abs(dy);
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            bestDx = dx;
            bestDy = dy;
        }
    }
    if (bestCost > 0) {
        qCWarning(lcLyrics) << "歌词配置的窗口位置不在屏幕上，已移回:" << form << x << y;
        // The place reached lies on a screen: it is an int again.
        x = int(x + bestDx);
        y = int(y + bestDy);
    }
}

void LyricsConfigManager::saveConfig()
{
    CacheDirectory::ensure();
    // The mini player is saved with its position only, matching what loadConfig keeps.
    const QJsonObject root {
        { QLatin1String("horizontal"),
          QJsonObject { { QLatin1String("x"), m_horizontalX },
                        { QLatin1String("y"), m_horizontalY },
                        { QLatin1String("width"), m_horizontalWidth },
                        { QLatin1String("height"), m_horizontalHeight } } },
        { QLatin1String("vertical"),
          QJsonObject { { QLatin1String("x"), m_verticalX },
                        { QLatin1String("y"), m_verticalY },
                        { QLatin1String("width"), m_verticalWidth },
                        { QLatin1String("height"), m_verticalHeight } } },
        { QLatin1String("miniPlayer"),
          QJsonObject { { QLatin1String("x"), m_miniPlayerX },
                        { QLatin1String("y"), m_miniPlayerY } } },
        { QLatin1String("locked"), m_locked },
        { QLatin1String("isVertical"), m_isVertical },
        { QLatin1String("scale"), m_scale },
        { QLatin1String("fontSize"), m_fontSize },
        { QLatin1String("isDark"), m_isDark },
    };

    const QString path = configFilePath();
    // Written through QSaveFile, so an interrupted save leaves the previous file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcLyrics).noquote() << "无法保存歌词配置到:" << path;
        return;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcLyrics).noquote() << "无法保存歌词配置到:" << path;
        return;
    }
    qCDebug(lcLyrics).noquote() << "歌词配置已保存到:" << path;
}

// Lock, orientation, scale, font size and the lyric windows go back to their defaults, and
// configChanged is emitted. isDark is kept, and nothing is written to the file here.
void LyricsConfigManager::resetToDefaults()
{
    m_fontSize = 22;
    // The desktop lyrics' reset leaves the mini player where it is.
    const QPoint miniPlayer(m_miniPlayerX, m_miniPlayerY);
    applyDefaultGeometry();
    m_miniPlayerX = miniPlayer.x();
    m_miniPlayerY = miniPlayer.y();
    m_locked = false;
    m_isVertical = false;
    m_scale = 1.0;
    emit configChanged();
}
