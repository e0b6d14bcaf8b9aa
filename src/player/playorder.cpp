/*
 * Picks the next and previous row for each play mode, keeping shuffle state by song hash so that
 * editing the queue does not disturb it. setQueue must follow every change of the queue, and
 * songStarted must be called for each song that becomes current. In shuffle, next first replays
 * history ahead of the cursor (after stepping back), then offers the head of the round, and starts
 * a new round when the round runs dry. setMode clears the shuffle state and seeds the history with
 * the current song.
 */
#include "playorder.h"

#include <algorithm>

PlayOrder::PlayOrder(quint32 seed)
    : m_random(seed)
{
}

void PlayOrder::setMode(Mode mode, int current)
{
    m_mode = mode;
    m_round.clear();
    m_history.clear();
    m_cursor = -1;
    if (mode != Shuffle)
        return;
    // An out-of-range current row gives an empty hash, so the history stays empty and the cursor
    // stays at -1.
    const QString hash = current >= 0 && current < m_queue.size() ? m_queue.at(current) : QString();
    if (!hash.isEmpty()) {
        m_history.append(hash);
        m_cursor = 0;
    }
    startRound(hash, hash);
}

void PlayOrder::startRound(const QString &played, const QString &notFirst)
{
    m_round = m_queue;
    m_round.removeAll(played);
    std::shuffle(m_round.begin(), m_round.end(), m_random);
    // The swap partner is 1 + bounded(size - 1), any index from 1 to size - 1. For example, with 3
    // songs it is index 1 or 2. A round of one song cannot avoid a repeat.
    if (m_round.size() > 1 && m_round.first() == notFirst)
        m_round.swapItemsAt(0, 1 + m_random.bounded(int(m_round.size()) - 1));
}

void PlayOrder::setQueue(const QStringList &hashes)
{
    if (m_mode == Shuffle) {
        // Dropped songs leave the round and the history. Each history entry removed at or before
        // the cursor moves the cursor back by one, so it keeps naming the same song. The loop runs
        // backwards so that removeAt does not shift entries still to be checked.
        for (const QString &hash : std::as_const(m_queue)) {
            if (hashes.contains(hash))
                continue;
            m_round.removeAll(hash);
            for (qsizetype i = m_history.size() - 1; i >= 0; --i) {
                if (m_history.at(i) != hash)
                    continue;
                m_history.removeAt(i);
                if (i <= m_cursor)
                    --m_cursor;
            }
        }
        // A new song joins the current round at a random place.
        for (const QString &hash : hashes) {
            // bounded(size + 1) yields 0 to size, so a new song may also land last. An empty round
            // takes it at 0.
            if (!m_queue.contains(hash))
                m_round.insert(m_random.bounded(int(m_round.size()) + 1), hash);
        }
    }
    // The old queue is replaced only now, because both loops compare against it.
    m_queue = hashes;
}

void PlayOrder::songStarted(int row)
{
    if (m_mode != Shuffle || row < 0 || row >= m_queue.size())
        return;
    const QString hash = m_queue.at(row);
    // The current song starting again, for example in repeat, changes nothing.
    if (m_cursor >= 0 && m_history.at(m_cursor) == hash)
        return;
    if (m_cursor + 1 < m_history.size() && m_history.at(m_cursor + 1) == hash) {
        ++m_cursor;
        return;
    }
    if (m_cursor > 0 && m_history.at(m_cursor - 1) == hash) {
        --m_cursor;
        return;
    }
    // Any other song, chosen by the user or drawn from the round: the songs
    // stepped back over are no longer ahead.
    m_history.resize(m_cursor + 1);
    m_history.append(hash);
    m_round.removeAll(hash);
    if (m_history.size() > historyLimit)
        m_history.removeFirst();
    m_cursor = int(m_history.size()) - 1;
}

int PlayOrder::next(int current, bool automatic)
{
    const int size = int(m_queue.size());
    if (size == 0)
        return -1;
    switch (m_mode) {
    case ListLoop:
        break;
    case RepeatOne:
        if (automatic && current >= 0 && current < size)
            return current;
        break;
    case StopAfterList:
        if (automatic && current + 1 >= size)
            return -1;
        break;
    case Shuffle:
        if (m_cursor + 1 < m_history.size())
            return rowOf(m_history.at(m_cursor + 1));
        // next does not take the song out of the round; songStarted does, so next may be asked
        // again without using a song up.
        if (m_round.isEmpty())
            startRound(QString(), m_cursor >= 0 ? m_history.at(m_cursor) : QString());
        return m_round.isEmpty() ? current : rowOf(m_round.first());
    }
    // List loop and the modes that fall through wrap around: with size 3, row 2 gives 0, and -1
    // gives 0.
    return current + 1 < size ? current + 1 : 0;
}

int PlayOrder::previous(int current) const
{
    if (m_mode == Shuffle)
        return m_cursor > 0 ? rowOf(m_history.at(m_cursor - 1)) : current;
    // Row 0 or -1 wraps to the last row.
    return current <= 0 ? int(m_queue.size()) - 1 : current - 1;
}
