#pragma once

#include <functional>
#include <memory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the desktop's media controls (media keys, sound menu, lock screen)
// show of the player.
struct MediaSession
{
    enum class Status { Stopped, Playing, Paused };
    enum class Loop { None, Track, Playlist };

    Status status = Status::Stopped;
    // The same for as long as one song is current; empty without a song.
    QString trackId;
    QString title;
    QStringList artists;
    QString album;
    qint64 lengthUs = 0;
    // A local file: the desktop reads no network addresses.
    QUrl artUrl;
    // 0 to 1.
    double volume = 1.0;
    double rate = 1.0;
    Loop loop = Loop::Playlist;
    bool shuffle = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
};

// The media controls of this system: the back end shows a MediaSession and
// passes the user's requests on as signals. The requests are only asked for;
// whoever owns the player decides and updates the session.
class MediaControls : public QObject
{
    Q_OBJECT

public:
    static constexpr double minimumRate = 0.5;
    static constexpr double maximumRate = 2.0;

    // The back end of this system, or null where there is none or it cannot
    // be reached (logged once).
    static std::unique_ptr<MediaControls> create();

    using QObject::QObject;

    virtual void update(const MediaSession &session) = 0;
    // The position jumped to positionUs (a seek); steady progress is never
    // announced, the desktop reads it when it needs it.
    virtual void announceSeek(qint64 positionUs) = 0;

    // Where playback is, in microseconds.
    void setPositionSource(std::function<qint64()> source) { m_position = std::move(source); }
    qint64 position() const { return m_position ? m_position() : 0; }

signals:
    void raiseRequested();
    void quitRequested();
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    // Relative to the current position.
    void seekRequested(qint64 offsetUs);
    // To a place in the song trackId, which may no longer be current.
    void positionRequested(const QString &trackId, qint64 positionUs);
    void volumeRequested(double volume);
    void rateRequested(double rate);
    void loopRequested(MediaSession::Loop loop);
    void shuffleRequested(bool shuffle);

private:
    std::function<qint64()> m_position;
};
