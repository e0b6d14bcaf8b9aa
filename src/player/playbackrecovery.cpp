/*
 * Turns the media player's errors into one action and keeps the two counters that limit repairs.
 * m_repairing is set when a Repair is handed out and cleared by repairStarted(). While it is set,
 * any further error is ignored. The retry count grows with each repair and drops to zero only on
 * GiveUp.
 */
#include "playbackrecovery.h"

#include "core/logging.h"

#include <QMetaEnum>

// Matching is by substring of the back end's error text, so other wording counts as not
// repairable.
bool PlaybackRecovery::isRepairable(const QString &text)
{
    return text.contains(QLatin1String("Demuxing failed"))
        || text.contains(QLatin1String("AV_NOPTS_VALUE"));
}

PlaybackRecovery::Action PlaybackRecovery::onError(QMediaPlayer::Error error, const QString &text,
                                                   const Situation &situation)
{
    // Errors from the stream being torn down for a repair must not trigger a second repair or a
    // give-up.
    if (m_repairing) {
        qCWarning(lcPlayer) << "正在修复中，忽略重复错误";
        return Action::Ignore;
    }
    const char *name = QMetaEnum::fromType<QMediaPlayer::Error>().valueToKey(error);
    qCWarning(lcPlayer) << "播放出错:" << text << "错误代码:" << (name ? name : "?");

    // In together mode a local format error is left to a damaged-file check instead of a retry.
    if (error == QMediaPlayer::FormatError && situation.together && situation.localSource)
        return Action::CheckDamagedFile;

    return repairOrGiveUp(isRepairable(text), situation);
}

PlaybackRecovery::Action PlaybackRecovery::onBrokenDownload(const Situation &situation)
{
    if (m_repairing)
        return Action::Ignore;
    qCWarning(lcPlayer) << "边下边播的下载中断";
    // A broken download is always treated as repairable; only the budget and canReopen can turn it
    // into a give-up.
    return repairOrGiveUp(true, situation);
}

PlaybackRecovery::Action PlaybackRecovery::repairOrGiveUp(bool repairable,
                                                          const Situation &situation)
{
    // Five repairs are allowed before a give-up. Because only GiveUp resets the count, repairs of
    // consecutive songs add up.
    if (repairable && m_retryCount < maxRetries && situation.canReopen) {
        m_repairing = true;
        ++m_retryCount;
        qCDebug(lcPlayer) << "尝试第" << m_retryCount << "次重新播放...";
        return Action::Repair;
    }
    qCWarning(lcPlayer) << "修复失败，跳过当前歌曲";
    m_retryCount = 0;
    return Action::GiveUp;
}
