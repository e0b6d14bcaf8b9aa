#pragma once

#include <QMediaPlayer>
#include <QString>

// Decides what to do about an error of the media player. Broken streams of
// the FFmpeg back end ("Demuxing failed", "AV_NOPTS_VALUE") are repaired by
// re-opening the stream where it failed, at most maxRetries times until a song
// is given up; the budget is shared by consecutive songs.
class PlaybackRecovery
{
public:
    enum class Action {
        Ignore, // a repair is already scheduled
        CheckDamagedFile, // together mode hands a local format error on
        Repair,
        GiveUp,
    };

    struct Situation
    {
        bool together = false;
        bool localSource = false;
        bool canReopen = false; // a current song with a stream address
    };

    // Logs as the player reports it and updates the counters.
    Action onError(QMediaPlayer::Error error, const QString &text, const Situation &situation);
    // The download the player was reading broke off: handled like a broken
    // stream.
    Action onBrokenDownload(const Situation &situation);
    // The retry has started playing again.
    void repairStarted() { m_repairing = false; }

    static bool isRepairable(const QString &text);

    bool isRepairing() const { return m_repairing; }
    int retryCount() const { return m_retryCount; }
    static constexpr int maxRetries = 5;

private:
    Action repairOrGiveUp(bool repairable, const Situation &situation);

    bool m_repairing = false;
    int m_retryCount = 0;
};
