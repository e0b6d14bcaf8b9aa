/*
 * Holds the user's queue and a room's queue and sends edits to whichever one the mode makes
 * active; one current index always refers to the active list. enterRoom parks the user's index and
 * position in m_savedIndex and m_savedPosition, and save writes those instead of the room's index,
 * so the file always describes the user's queue. Edits emit playlistUpdated or
 * togetherplaylistUpdated, plus currentIndexChanged and currentSongChanged when the index moves.
 * Room edits are not written to the file.
 */
#include "playqueue.h"

#include "audiocache.h"
#include "core/logging.h"
#include "playliststore.h"

PlayQueue::PlayQueue(QObject *parent)
    : QObject(parent)
{
}

int PlayQueue::indexOf(const QString &songhash) const
{
    const QList<SongInfo> &list = active();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).songhash == songhash)
            return int(i);
    }
    return -1;
}

int PlayQueue::nextIndex() const
{
    // Past the end, or with no current song (-1), the result is 0; an empty list also gives 0.
    return m_current + 1 < active().size() ? m_current + 1 : 0;
}

int PlayQueue::previousIndex() const
{
    // Row 0 or -1 wraps to the last row; on an empty list the result is -1.
    return m_current <= 0 ? int(active().size()) - 1 : m_current - 1;
}

void PlayQueue::setCurrent(int index)
{
    m_current = index;
    emit currentIndexChanged(index);
}

bool PlayQueue::setField(QString SongInfo::*field, const QString &songhash, const QString &value)
{
    bool found = false;
    // Both lists are searched and every matching record is set, because the same song can stand in
    // both queues.
    for (QList<SongInfo> *list : { &m_user, &m_room }) {
        for (SongInfo &song : *list) {
            if (song.songhash == songhash) {
                song.*field = value;
                found = true;
            }
        }
    }
    return found;
}

bool PlayQueue::setUrl(const QString &songhash, const QString &url)
{
    if (!setField(&SongInfo::url, songhash, url))
        return false;
    emit urlChanged(songhash);
    return true;
}

bool PlayQueue::setLyric(const QString &songhash, const QString &lyric)
{
    if (!setField(&SongInfo::lyric, songhash, lyric))
        return false;
    emit lyricChanged(songhash);
    return true;
}

void PlayQueue::replaceRoom(const QList<SongInfo> &songs)
{
    // The current song is tracked only in a room while a current song exists.
    const bool following = m_mode == Together && hasCurrent();
    const QString current = following ? currentSong().songhash : QString();
    m_room = songs;
    if (following) {
        // Room [a,b,c] with current row 1 (b), replaced by [a,c]: b is gone, so row 1 (now c)
        // stays current. Replaced by [a] instead: row 1 is outside the list, so current becomes
        // -1.
        const int row = current.isEmpty() ? -1 : indexOf(current);
        if (row >= 0) {
            if (row != m_current)
                setCurrent(row);
        } else if (!hasCurrent()) {
            // A removed song's row is the next song's, until the queue ends there.
            setCurrent(-1);
        }
    }
    emit togetherplaylistUpdated();
}

int PlayQueue::appendRoom(const SongInfo &song)
{
    // A duplicate returns its existing row and emits no signal.
    for (qsizetype i = 0; i < m_room.size(); ++i) {
        if (m_room.at(i).songhash == song.songhash)
            return int(i);
    }
    m_room.append(song);
    emit togetherplaylistUpdated();
    return int(m_room.size()) - 1;
}

void PlayQueue::logActive() const
{
    const QList<SongInfo> &list = active();
    for (qsizetype i = 0; i < list.size(); ++i)
        qCDebug(lcPlayer) << "当前歌曲列表:" << i + 1 << list.at(i).title;
}

bool PlayQueue::add(const SongInfo &song)
{
    // Duplicates are checked only against the active list.
    if (indexOf(song.songhash) >= 0)
        return false;
    activeList().append(song);
    logActive();
    if (m_mode == Normal) {
        save();
        emit playlistUpdated();
    } else {
        emit togetherplaylistUpdated();
    }
    return true;
}

bool PlayQueue::addNext(const SongInfo &song)
{
    // The check runs on the user's list even in a room, since that is where the song is inserted.
    for (const SongInfo &entry : std::as_const(m_user)) {
        if (entry.songhash == song.songhash)
            return false;
    }
    // With no current song (-1), the song goes to the front; an index past the end puts it last.
    const qsizetype at = qBound(qsizetype(0), qsizetype(m_current) + 1, m_user.size());
    m_user.insert(at, song);
    // In a room the current index is the room's; the user's own current song
    // keeps its place in the queue for the way back.
    if (m_mode == Together && m_savedIndex >= at)
        ++m_savedIndex;
    save();
    emit playlistUpdated();
    return true;
}

bool PlayQueue::remove(int index)
{
    if (!isInside(index))
        return false;
    activeList().removeAt(index);
    // The index is adjusted before the queue is written, so that the file
    // names the same current song.
    const int before = m_current;
    // Removing row 1 while row 3 is current makes row 2 current, which is the same song. Removing
    // the current row leaves none.
    if (index == m_current)
        m_current = -1;
    else if (index < m_current)
        --m_current;
    if (m_mode == Normal)
        save();
    emit playlistUpdated();
    // Each signal fires only when its value really changed.
    if (m_current != before)
        emit currentIndexChanged(m_current);
    if (index == before)
        emit currentSongChanged();
    return true;
}

void PlayQueue::clear()
{
    activeList().clear();
    m_current = -1;
    if (m_mode == Normal)
        save();
    emit playlistUpdated();
    emit currentIndexChanged(-1);
    emit currentSongChanged();
}

void PlayQueue::enterRoom()
{
    // The user's index and position are parked before the room's index replaces them.
    m_savedIndex = m_current;
    m_savedPosition = position();
    m_mode = Together;
    m_current = -1;
    emit currentIndexChanged(-1);
    emit currentSongChanged();
}

int PlayQueue::leaveRoom()
{
    m_mode = Normal;
    // When the index is kept, no signal is emitted here; the caller learns of it from the return
    // value.
    const int kept = m_savedIndex >= 0 && m_savedIndex < m_user.size() ? m_savedIndex : -1;
    m_savedIndex = -1;
    // The room's index means nothing in the user's queue.
    m_current = kept;
    if (kept < 0) {
        emit currentIndexChanged(-1);
        emit currentSongChanged();
    }
    return kept;
}

void PlayQueue::save() const
{
    AudioCache::ensureDirectory();
    const bool normal = m_mode == Normal;
    // In a room, the parked index and position are written, not the room's.
    PlaylistStore::saveQueue(m_user, normal ? m_current : m_savedIndex,
                             normal ? position() : m_savedPosition);
}

float PlayQueue::load()
{
    PlaylistStore::Queue queue;
    // A missing or malformed file leaves every list and the current index untouched.
    if (PlaylistStore::loadQueue(queue) != PlaylistStore::Load::Loaded)
        return -1.0f;
    m_user = queue.songs;
    emit playlistUpdated();
    float restore = -1.0f;
    // An out-of-range saved index still loads the songs, but with no current song and no position
    // to restore.
    if (queue.currentIndex >= 0 && queue.currentIndex < m_user.size()) {
        restore = static_cast<float>(queue.percent);
        m_current = queue.currentIndex;
        emit currentIndexChanged(m_current);
        emit currentSongChanged();
        qCDebug(lcPlayer) << "从缓存恢复播放: index=" << m_current << "percent=" << queue.percent;
    } else {
        m_current = -1;
        emit currentIndexChanged(-1);
    }
    qCDebug(lcPlayer) << "从缓存加载播放列表，共" << m_user.size() << "首歌曲";
    return restore;
}

void PlayQueue::addRecent(const SongInfo &song)
{
    // addRecent never keeps two records of a hash, so at most one can match. Replaying a song
    // moves it to the front, and a 301st entry drops the oldest.
    for (qsizetype i = 0; i < m_recent.size(); ++i) {
        if (m_recent.at(i).songhash == song.songhash) {
            m_recent.removeAt(i);
            break;
        }
    }
    m_recent.prepend(song);
    while (m_recent.size() > recentLimit)
        m_recent.removeLast();
    saveRecent();
    emit recentPlaylistUpdated();
}

void PlayQueue::loadRecent()
{
    // Emits no signal; the list is replaced silently.
    m_recent = PlaylistStore::loadRecent();
}

void PlayQueue::saveRecent() const
{
    PlaylistStore::saveRecent(m_recent);
}
