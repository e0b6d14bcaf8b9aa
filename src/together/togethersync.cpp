#include "togethersync.h"

#include "core/durationtext.h"
#include "core/logging.h"
#include "player/roomsong.h"
#include "togetherplayer.h"

#include <algorithm>
#include <cmath>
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
{
}

bool TogetherSync::currentLengthUnknown() const
{
    return !m_currentSongHash.isEmpty() && DurationText::toMs(m_currentDuration) <= 0;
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
            playSong(data);
            return;
        }
        if (playing == 0) {
            m_player->pauseOrResume(true);
            return;
        }
        m_player->pauseOrResume(false);
        if (drifted(DurationText::toMs(text(data, "duration")), played))
            m_player->seekToFraction(played);
        return;
    }

    m_currentSongHash = songhash;
    if (!m_player)
        return;
    if (played > 0)
        m_player->setPendingSeekFraction(played);
    playSong(data);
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
        m_player->pauseOrResume(true);
        return;
    }
    m_player->pauseOrResume(false);
    if (m_player->percent() > 0 && drifted(m_player->durationMs(), fraction(data)))
        m_player->seekToFraction(fraction(data));
}

void TogetherSync::playSong(const QJsonObject &data)
{
    SongInfo song = RoomSong::fromJson(data);
    song.url = playableUrl(text(data, "song_url"));
    m_player->playTogetherSongFromServer(song);
}

bool TogetherSync::drifted(qint64 lengthMs, double roomFraction) const
{
    if (lengthMs <= 0)
        return false;
    const double apart
        = static_cast<double>(lengthMs) * std::abs(m_player->percent() - roomFraction);
    return apart / 1000.0 > driftToleranceSeconds;
}
