/*
 * Passes the listener's volume, mute, sleep fade and speed on to the song loader, again whenever
 * the settings or the sleep timer change, and forces speed 1.0 while together mode is on.
 */
#include "playbackoutput.h"

#include "playbacksettings.h"
#include "sleeptimer.h"
#include "songloader.h"

PlaybackOutput::PlaybackOutput(const PlaybackSettings *settings, const SleepTimer *sleep,
                               SongLoader *loader, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_sleep(sleep)
    , m_loader(loader)
{
    connect(settings, &PlaybackSettings::volumeChanged, this, &PlaybackOutput::applyVolume);
    connect(settings, &PlaybackSettings::mutedChanged, this, &PlaybackOutput::applyVolume);
    connect(sleep, &SleepTimer::fadeChanged, this, &PlaybackOutput::applyVolume);
    // Listeners of this object are told too, since speed() is what the rest of the program shows.
    connect(settings, &PlaybackSettings::speedChanged, this, [this] {
        applySpeed();
        emit speedChanged();
    });
    // The loader gets the current values at once, not only after the first change.
    applyVolume();
    applySpeed();
}

double PlaybackOutput::speed() const
{
    // The stored speed is kept while in together mode, so leaving the mode restores it.
    return m_together ? 1.0 : m_settings->speed();
}

void PlaybackOutput::setTogether(bool together)
{
    if (together == m_together)
        return;
    m_together = together;
    applySpeed();
    emit speedChanged();
}

void PlaybackOutput::applyVolume()
{
    // The fade scales the already linear volume, so muting (0) or a full fade silences the output
    // whatever the volume is.
    m_loader->setVolume(m_settings->linearVolume() * static_cast<float>(m_sleep->fade()));
}

void PlaybackOutput::applySpeed()
{
    m_loader->setPlaybackRate(speed());
}
