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
// when the system has no audio output at all.
class PlayerEngine : public QObject
{
    Q_OBJECT

public:
    explicit PlayerEngine(QObject *parent = nullptr);
    ~PlayerEngine() override;

    QMediaPlayer *player() const { return m_player; }
    QAudioOutput *audioOutput() const { return m_output; }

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

    qint64 duration() const { return m_player->duration(); }
    qint64 position() const { return m_player->position(); }
    QMediaPlayer::MediaStatus mediaStatus() const { return m_player->mediaStatus(); }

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

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QIODevice *m_device = nullptr;
    GrowingFileDevice *m_growing = nullptr;
    QString m_localPath;
    double m_rate = 1.0;
    bool m_hasSource = false;
};
