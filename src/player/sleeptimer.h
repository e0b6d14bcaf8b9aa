#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

// Stops playback after a chosen time or at the end of the current song. The
// last seconds fade the volume out (fade() falls from 1 to 0), then expired()
// asks for a pause and fade() returns to 1. It ticks only while a time is
// set; at the end of a song it follows the song's position instead.
class SleepTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool active READ isActive NOTIFY stateChanged)
    Q_PROPERTY(bool atSongEnd READ atSongEnd NOTIFY stateChanged)
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY remainingChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY remainingChanged)

public:
    // Milliseconds on a clock that only moves forward.
    using Clock = std::function<qint64()>;

    static constexpr qint64 fadeMs = 10000;
    static constexpr int tickMs = 1000;

    explicit SleepTimer(QObject *parent = nullptr);
    // Reads the time from clock and looks at it every tickInterval ms.
    SleepTimer(Clock clock, int tickInterval, QObject *parent = nullptr);

    // Another time source, looked at every tickInterval ms while armed.
    void setClock(Clock clock, int tickInterval);

    // The minutes offered.
    static QList<int> choices() { return { 15, 30, 45, 60, 90 }; }

    bool isActive() const { return m_active; }
    bool atSongEnd() const { return m_active && m_atSongEnd; }
    int remainingSeconds() const { return m_remainingSeconds; }
    // "mm:ss" of the time left.
    QString remainingText() const;
    double fade() const { return m_fade; }

    Q_INVOKABLE void start(int minutes);
    Q_INVOKABLE void stopAtSongEnd();
    Q_INVOKABLE void cancel();

    // While stopping at the song's end: the real time left of the song.
    void followSong(qint64 msLeft);
    // The current song ended by itself; true when playback stops here.
    bool songEnded();

signals:
    void stateChanged();
    void remainingChanged();
    void fadeChanged();
    // Time is up: playback is to pause now (the fade returns to 1 after).
    void expired();

private:
    void tick();
    void showLeft(qint64 msLeft);
    void setFade(double fade);
    void finish();

    Clock m_clock;
    QTimer m_ticker;
    int m_tickInterval;
    qint64 m_deadline = 0;
    bool m_active = false;
    bool m_atSongEnd = false;
    int m_remainingSeconds = 0;
    double m_fade = 1.0;
};
