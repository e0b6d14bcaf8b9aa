#pragma once

#include "playorder.h"

#include <QList>
#include <QObject>
#include <QTimer>

// The listener's playback choices, kept across runs in "player_settings.json"
// in the cache folder: the volume (0 to 100 on a perceptual scale), mute, the
// playback speed and the play mode. Changes are written shortly after they
// stop (a volume drag is one write) and at the latest on destruction.
class PlaybackSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultVolume = 80;
    static constexpr int volumeStep = 5;

    explicit PlaybackSettings(QObject *parent = nullptr);
    ~PlaybackSettings() override;

    static QString filePath();
    // The speeds offered, slowest first.
    static QList<double> speeds();

    int volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    double speed() const { return m_speed; }
    PlayOrder::Mode playMode() const { return m_playMode; }
    // What the audio output gets: the volume mapped from the perceptual
    // scale to a linear factor, 0 while muted.
    float linearVolume() const;

    // Limited to 0 … 100.
    void setVolume(int volume);
    void setMuted(bool muted);
    // One of speeds(); anything else is ignored (false).
    bool setSpeed(double speed);
    void setPlayMode(PlayOrder::Mode mode);

signals:
    void volumeChanged();
    void mutedChanged();
    void speedChanged();
    void playModeChanged();

private:
    void load();
    void save();
    void changed();

    int m_volume = defaultVolume;
    bool m_muted = false;
    double m_speed = 1.0;
    PlayOrder::Mode m_playMode = PlayOrder::ListLoop;
    QTimer m_saveTimer;
};
