#include "togethersync.h"

#include "core/durationtext.h"
#include "core/logging.h"
#include "player/roomsong.h"
#include "togetherplayer.h"

#include <algorithm>
#include <cmath>
#include <QDateTime>
#include <QTimer>
#include <QUrl>

namespace {

QString text(const QJsonObject &data, const char *key)
{
    return data.value(QLatin1String(key)).toString();
}

int flag(const QJsonObject &data)
{
    return data.value(QLatin1String("is_playing")).toInt();
}

// The room's position as a fraction of the song, held to [0, 1]: it ends up
// multiplied into a position.
double fraction(const QJsonObject &data)
{
    return std::clamp(data.value(QLatin1String("played_percent")).toDouble(), 0.0, 1.0);
}

// The room may only point the player at web audio, never at local files or other schemes.
QString playableUrl(const QString &url)
{
    if (url.isEmpty())
        return url;
    const QUrl parsed(url);
    if (parsed.isValid()
        && (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")))
        return url;
    qCWarning(lcTogether) << "一起听 - 忽略无效的歌曲地址";
    return QString();
}

} // namespace

TogetherSync::TogetherSync(QObject *parent)
    : QObject(parent)
    , m_checkTimer(new QTimer(this))
{
    m_checkTimer->setInterval(checkIntervalMs);
    connect(m_checkTimer, &QTimer::timeout, this,
            [this] { check(QDateTime::currentMSecsSinceEpoch()); });
}

void TogetherSync::clearCurrentSongHash()
{
    m_currentSongHash.clear();
    stopFollowing();
}

bool TogetherSync::currentLengthUnknown() const
{
    return !m_currentSongHash.isEmpty() && DurationText::toMs(m_currentDuration) <= 0;
}

void TogetherSync::addClockSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs)
{
    m_clock.addSample(sentMs, receivedMs, serverMs);
}

bool TogetherSync::shouldSeek(qint64 offMs, qint64 previousOffMs, qint64 sinceSeekMs)
{
    if (sinceSeekMs >= 0 && sinceSeekMs < settleMs)
        return false;
    if (std::abs(offMs) > seekBeyondMs)
        return true;
    // One look may catch the player between two of its position updates.
    return std::abs(offMs) > toleranceMs && std::abs(previousOffMs) > toleranceMs
        && (offMs > 0) == (previousOffMs > 0);
}

void TogetherSync::applySongInfo(const QJsonObject &data)
{
    const QString songhash = text(data, "songhash");
    if (!songhash.isEmpty())
        m_currentDuration = text(data, "duration");
    const double played = fraction(data);
    const int playing = flag(data);
    emit songInfoUpdated(data);
    // Nothing to follow; right after connecting the followed hash is empty too.
    if (songhash.isEmpty()) {
        qCWarning(lcTogether) << "一起听 - 房间歌曲信息缺少 songhash，已忽略";
        return;
    }

    if (songhash == m_currentSongHash) {
        if (!m_player)
            return;
        if (playing == 1 && played < restartBelow && m_player->percent() > restartLocalAbove) {
            m_player->clearLastTogetherHash();
            stopFollowing();
            playSong(data);
            follow(data, true, true);
            return;
        }
        if (playing == 0) {
            stopFollowing();
            m_player->pauseOrResume(true);
            return;
        }
        m_player->pauseOrResume(false);
        follow(data, true, false);
        return;
    }

    m_currentSongHash = songhash;
    stopFollowing();
    if (!m_player)
        return;
    if (played > 0)
        m_player->setPendingSeekFraction(played);
    playSong(data);
    follow(data, playing != 0, true);
}

void TogetherSync::applyProgressSync(const QJsonObject &data)
{
    const QString songhash = text(data, "songhash");
    if (songhash.isEmpty())
        return;
    if (songhash != m_currentSongHash) {
        emit currentSongRequested();
        return;
    }
    if (!m_player)
        return;
    if (flag(data) == 0) {
        stopFollowing();
        m_player->pauseOrResume(true);
        return;
    }
    m_player->pauseOrResume(false);
    follow(data, true, false);
}

void TogetherSync::playSong(const QJsonObject &data)
{
    SongInfo song = RoomSong::fromJson(data);
    song.url = playableUrl(text(data, "song_url"));
    m_player->playTogetherSongFromServer(song);
}

qint64 TogetherSync::lengthMs() const
{
    const qint64 local = m_player ? m_player->durationMs() : 0;
    return local > 0 ? local : DurationText::toMs(m_currentDuration);
}

void TogetherSync::follow(const QJsonObject &data, bool playing, bool songStarts)
{
    if (!playing)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Servers that send it give the position in ms and their clock's time;
    // older ones only the fraction, taken as of its arrival.
    const QJsonValue position = data.value(QLatin1String("position_ms"));
    const qint64 length = lengthMs();
    if (position.isDouble())
        m_roomPositionMs = position.toDouble();
    else if (length > 0)
        m_roomPositionMs = fraction(data) * static_cast<double>(length);
    else
        return;
    const qint64 serverTime = data.value(QLatin1String("server_time")).toInteger();
    m_anchorMs = serverTime > 0 && m_clock.isKnown() ? serverTime - m_clock.offsetMs() : now;
    if (!m_checkTimer->isActive())
        m_checkTimer->start();
    // A song just handed to the player starts at the room's position by
    // itself; until the next look the player may still report the old one.
    if (!songStarts)
        check(now);
}

void TogetherSync::stopFollowing()
{
    m_checkTimer->stop();
    m_anchorMs = 0;
    m_previousOffMs = 0;
    m_lastSeekMs = -1;
    m_measureSeek = false;
}

void TogetherSync::check(qint64 nowMs)
{
    if (!m_player || m_anchorMs == 0)
        return;
    const qint64 local = m_player->positionMs();
    const qint64 length = lengthMs();
    // Not playing yet (a song still loading starts at the room's position by itself).
    if (local <= 0 || length <= 0)
        return;
    const double room = std::clamp(m_roomPositionMs + static_cast<double>(nowMs - m_anchorMs), 0.0,
                                   static_cast<double>(length));
    const qint64 off = std::llround(static_cast<double>(local) - room);
    const qint64 sinceSeek = m_lastSeekMs < 0 ? -1 : nowMs - m_lastSeekMs;
    if (m_measureSeek && sinceSeek >= settleMs) {
        // What the last seek missed by is its own delay: aim that much further next time.
        m_measureSeek = false;
        if (std::abs(off) < seekBeyondMs)
            m_leadMs = std::clamp<qint64>(m_leadMs - off, 0, maxLeadMs);
    }
    if (!shouldSeek(off, m_previousOffMs, sinceSeek)) {
        m_previousOffMs = sinceSeek >= 0 && sinceSeek < settleMs ? 0 : off;
        return;
    }
    qCDebug(lcTogether) << "一起听 - 与房间相差" << off << "ms，跳转";
    const double target
        = std::min(room + static_cast<double>(m_leadMs), static_cast<double>(length));
    m_player->seekToFraction(target / static_cast<double>(length));
    m_lastSeekMs = nowMs;
    m_measureSeek = true;
    m_previousOffMs = 0;
}
