#pragma once

#include "streamdownload.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class PlayerEngine;

// Downloads a song into the audio cache while it plays. Owns the notion of
// the current download: only that one hands its file to the player and moves
// the download state; an older one completes its file silently. Also applies
// the buffering rule and holds back seeks into the part not yet downloaded.
class CacheStreamer : public QObject
{
    Q_OBJECT

public:
    explicit CacheStreamer(PlayerEngine *engine, QObject *parent = nullptr);

    // The most a download must hold before it plays.
    static constexpr qint64 startThreshold = 512000;
    static constexpr double pauseMargin = 0.03;
    static constexpr double resumeMargin = 0.1;
    // The least: what the player reads on the GUI thread as it opens the file.
    static constexpr qint64 startFloor = 64 * 1024;
    // Share of the measured rate counted on, and margin kept beyond the pause margin.
    static constexpr double rateShare = 0.8;
    static constexpr double startMargin = 0.005;
    // The player takes at least this long from its file to its first position.
    static constexpr qint64 playerStartMs = 100;
    // What arrives within this time is waited for: on a fast link the player
    // opens a file with more of the song on disk at no cost.
    static constexpr qint64 fastLinkMs = 100;

    // Bytes on disk a download needs before it plays: as soon as the rest,
    // arriving at the measured rate, keeps ahead of playback by the pause
    // margin until it is complete; startThreshold when the size, length or
    // rate is unknown (0 or less).
    static qint64 startBytes(qint64 total, qint64 durationMs, double bytesPerSecond);

    double progress() const { return m_progress; }
    bool isBuffering() const { return m_buffering; }
    qint64 bytesReceived() const { return m_received; }
    qint64 bytesTotal() const { return m_total; }
    bool isDownloading() const { return !m_current.isNull(); }

    // No download for the current song: progress 1.0, not buffering. With
    // alwaysNotify the signals are emitted even when nothing changed.
    void reset(bool alwaysNotify);
    // The running download stops being the current one and runs on silently.
    void detach();
    // Starts downloading url into cachePath as the current download; false
    // (logged, errorString() tells why) when the file cannot be created.
    // expectedMs: the song's length when known, else -1.
    bool download(const QUrl &url, const QString &cachePath, qint64 expectedMs = -1);
    QString errorString() const { return m_error; }
    // A download without any byte for this long counts as broken off.
    void setStallTimeout(int ms) { m_stallMs = ms; }

    // Buffering rule, run with each new playback fraction.
    void onPosition(float percent);
    // Seeks now, or once the bytes of the target have arrived (buffering
    // meanwhile). True when the seek was made at once.
    bool seek(qint64 ms);
    // The user paused while buffering: stay paused when the bytes arrive.
    void cancelBuffering();

signals:
    void downloadProgressChanged();
    void isBufferingChanged();
    // The current download's file was given to the player; playing tells
    // whether it could start (false without an audio output).
    void playbackStarted(const QString &path, bool playing);
    // The current download failed while the player was reading its file.
    void streamBrokeOff();
    // Any download, current or not, completed its cache file at path.
    void downloadCompleted(const QString &path);
    // Any download, current or not, ended without completing its cache file.
    void downloadFailed(const QString &path);

private:
    void onHeaders(StreamDownload *download, qint64 total);
    void onData(StreamDownload *download, qint64 received, qint64 total);
    void onFinished(StreamDownload *download, bool complete);
    void setProgress(double progress);
    void setBuffering(bool buffering);
    void applyDeferredSeek();

    PlayerEngine *m_engine = nullptr;
    QPointer<StreamDownload> m_current;
    double m_progress = 1.0;
    bool m_buffering = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
    qint64 m_deferredSeek = -1;
    qint64 m_expectedMs = -1;
    QElapsedTimer m_downloadTime;
    int m_stallMs = StreamDownload::defaultStallMs;
    QString m_error;
};
