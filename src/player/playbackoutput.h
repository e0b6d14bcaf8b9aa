#pragma once

#include <QObject>

class PlaybackSettings;
class SleepTimer;
class SongLoader;

// What reaches the media player of the listener's choices: the volume on its
// perceptual curve, mute and the sleep timer's fade at the audio output, and
// the speed, which stays 1.0 while a room's time rules.
class PlaybackOutput : public QObject
{
    Q_OBJECT

public:
    PlaybackOutput(const PlaybackSettings *settings, const SleepTimer *sleep, SongLoader *loader,
                   QObject *parent = nullptr);

    double speed() const;
    void setTogether(bool together);

signals:
    void speedChanged();

private:
    void applyVolume();
    void applySpeed();

    const PlaybackSettings *m_settings;
    const SleepTimer *m_sleep;
    SongLoader *m_loader;
    bool m_together = false;
};
