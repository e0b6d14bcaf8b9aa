#pragma once

#include <QObject>
#include <QString>

// What the player controller and the room's playback share about the song in
// the player: whether it is paused, the room's position still to be applied
// once the next song has loaded, and the room song most recently started.
class PlaybackState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isPaused() const { return m_paused; }
    // Announced even when it stays the same: a start that failed shows the
    // play button again.
    void setPaused(bool paused)
    {
        m_paused = paused;
        emit pausedChanged();
    }

    double pendingSeek() const { return m_pendingSeek; }
    void setPendingSeek(double fraction) { m_pendingSeek = fraction; }
    double takePendingSeek()
    {
        const double fraction = m_pendingSeek;
        m_pendingSeek = 0;
        return fraction;
    }

    QString lastRoomSong() const { return m_lastRoomSong; }
    void setLastRoomSong(const QString &songhash) { m_lastRoomSong = songhash; }

signals:
    void pausedChanged();

private:
    bool m_paused = true;
    double m_pendingSeek = 0;
    QString m_lastRoomSong;
};
