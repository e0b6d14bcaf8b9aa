/*
 * Has two armed states. start sets a deadline on the clock and ticks toward it; stopAtSongEnd
 * stops ticking and relies on the player calling followSong and songEnded. Both paths end in
 * finish, which clears the state, emits expired and resets the fade to 1. showLeft and setFade
 * emit only when their value changes.
 */
#include "sleeptimer.h"

#include "core/durationtext.h"
#include "core/logging.h"

#include <memory>

namespace {
// Often enough for a smooth fade.
constexpr int fadeTickMs = 200;
} // namespace

SleepTimer::SleepTimer(QObject *parent)
    : SleepTimer(
        [clock = std::make_shared<QElapsedTimer>()] {
            if (!clock->isValid())
                clock->start();
            return clock->elapsed();
        },
        tickMs, parent)
{
}

SleepTimer::SleepTimer(Clock clock, int tickInterval, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_tickInterval(tickInterval)
{
    m_ticker.setParent(this);
    m_ticker.setInterval(tickInterval);
    connect(&m_ticker, &QTimer::timeout, this, &SleepTimer::tick);
}

void SleepTimer::setClock(Clock clock, int tickInterval)
{
    m_clock = std::move(clock);
    m_tickInterval = tickInterval;
    m_ticker.setInterval(tickInterval);
}

QString SleepTimer::remainingText() const
{
    return DurationText::fromSeconds(m_remainingSeconds);
}

void SleepTimer::start(int minutes)
{
    if (minutes <= 0)
        return;
    qCInfo(lcPlayer) << "定时关闭:" << minutes << "分钟后";
    // For example, 15 minutes puts the deadline 900000 ms after now.
    m_deadline = m_clock() + qint64(minutes) * 60 * 1000;
    m_atSongEnd = false;
    m_active = true;
    // This restores the interval that a previous fade may have shortened.
    m_ticker.setInterval(m_tickInterval);
    m_ticker.start();
    setFade(1.0);
    emit stateChanged();
    showLeft(m_deadline - m_clock());
}

void SleepTimer::stopAtSongEnd()
{
    qCInfo(lcPlayer) << "定时关闭: 播放完当前歌曲";
    m_ticker.stop();
    m_atSongEnd = true;
    m_active = true;
    setFade(1.0);
    emit stateChanged();
}

void SleepTimer::cancel()
{
    // Cancelling while idle emits nothing.
    if (!m_active)
        return;
    m_ticker.stop();
    m_active = false;
    m_atSongEnd = false;
    setFade(1.0);
    showLeft(0);
    emit stateChanged();
}

void SleepTimer::followSong(qint64 msLeft)
{
    if (!atSongEnd())
        return;
    showLeft(msLeft);
    // 4000 ms left gives a fade of 0.4; 12000 ms left gives 1.
    setFade(msLeft < fadeMs ? qMax(0.0, double(msLeft) / double(fadeMs)) : 1.0);
}

bool SleepTimer::songEnded()
{
    if (!atSongEnd())
        return false;
    finish();
    return true;
}

void SleepTimer::tick()
{
    const qint64 left = m_deadline - m_clock();
    if (left <= 0) {
        finish();
        return;
    }
    showLeft(left);
    if (left < fadeMs) {
        // In the last 10 seconds the timer ticks at least every 200 ms, so the volume falls in
        // small steps.
        m_ticker.setInterval(qMin(m_tickInterval, fadeTickMs));
        setFade(double(left) / double(fadeMs));
    }
}

void SleepTimer::showLeft(qint64 msLeft)
{
    // The value rounds up: 1 ms and 1000 ms both show 1 second, 1001 ms shows 2, and a negative
    // value shows 0.
    const int seconds = int((qMax(qint64(0), msLeft) + 999) / 1000);
    if (seconds == m_remainingSeconds)
        return;
    m_remainingSeconds = seconds;
    emit remainingChanged();
}

void SleepTimer::setFade(double fade)
{
    if (qFuzzyCompare(fade, m_fade))
        return;
    m_fade = fade;
    emit fadeChanged();
}

void SleepTimer::finish()
{
    qCInfo(lcPlayer) << "定时关闭: 时间到，暂停播放";
    m_ticker.stop();
    m_active = false;
    m_atSongEnd = false;
    showLeft(0);
    emit stateChanged();
    // expired fires while the fade is still low, so the pause happens before the volume comes
    // back.
    emit expired();
    setFade(1.0);
}
