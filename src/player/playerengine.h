#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class GrowingFileDevice;
class QAudioOutput;
class QIODevice;

// The media player with its audio output, and the rules that keep it safe:
// local files are handed over as open devices (the FFmpeg back end of Qt 6.4
// cannot open a file URL whose path is not ASCII, and the cache folder's name
// is Chinese), a growing file is released before the player is stopped (the
// player's threads may be waiting inside a read), and nothing starts playing
// when the system has no audio output at all. The media player itself is made
// with the first song: loading the media back end is a large part of the
// program's start and memory, and most starts play nothing at once.
class PlayerEngine : public QObject
{
    Q_OBJECT

public:
    explicit PlayerEngine(QObject *parent = nullptr);
    ~PlayerEngine() override;

    // Made on first use.
    QMediaPlayer *player() const;
    QAudioOutput *audioOutput() const;
    bool hasPlayer() const { return m_player != nullptr; }

    void setLocalFile(const QString &path);
    void setRemote(const QUrl &url);
    // Takes ownership of device, which reads the file a download writes.
    void setGrowingFile(GrowingFileDevice *device);
    // Stops the player and clears its source.
    void release();

    bool hasSource() const { return m_hasSource; }
    bool isLocalFile() const { return m_device != nullptr; }
    // The file the player reads; for a download still running, the file it writes.
    QString localFilePath() const;
    GrowingFileDevice *growingFile() const { return m_growing; }

    bool isPlaying() const;
    // False (and logged) when no audio output exists; the player stays as it is.
    bool play();
    void pause();
    void seek(qint64 ms);
    // True when a seek to ms needs no bytes that are still to be downloaded.
    bool canSeekNow(qint64 ms) const;

    qint64 duration() const { return m_player ? m_player->duration() : 0; }
    qint64 position() const { return m_player ? m_player->position() : 0; }
    QMediaPlayer::MediaStatus mediaStatus() const
    {
        return m_player ? m_player->mediaStatus() : QMediaPlayer::NoMedia;
    }
    QMediaPlayer::PlaybackState playbackState() const
    {
        return m_player ? m_player->playbackState() : QMediaPlayer::StoppedState;
    }
    double playbackRate() const { return m_rate; }

    static bool hasAudioOutput();

    // A linear factor, 0 to 1.
    void setVolume(float linear);
    // Kept for every source that follows.
    void setPlaybackRate(double rate);

    // Runs action once the player reports its next source loaded; forgotten
    // when loading fails. The back end reports LoadedMedia late, after a start
    // of playback has already reported BufferedMedia, so only these two
    // statuses end the wait.
    void whenLoaded(std::function<void()> action);

signals:
    // The media player's own signals, also for listeners that connect before
    // it exists.
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void playbackRateChanged(qreal rate);
    void errorOccurred(QMediaPlayer::Error error, const QString &text);

private:
    QMediaPlayer *makePlayer() const;

    mutable QMediaPlayer *m_player = nullptr;
    mutable QAudioOutput *m_output = nullptr;
    float m_volume = 1.0f;
    QIODevice *m_device = nullptr;
    GrowingFileDevice *m_growing = nullptr;
    QString m_localPath;
    double m_rate = 1.0;
    bool m_hasSource = false;
};
