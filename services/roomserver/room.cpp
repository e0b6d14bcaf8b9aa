/*
 * Runs one room: playlist, playback clock, seats and activity log, either alone or shared with
 * other nodes through a RedisRoomStore. Every change is an operation queued by run(). runNext
 * applies it, plus the batchable operations behind it, to the fields, compares state() before and
 * after, and with a store commits the new state at the expected version together with the envelope
 * of messages. Success goes to committed(); a conflict adopts the other node's state and applies
 * the same operations again. Messages collect in m_outbox and m_replies while an operation runs
 * and leave only afterwards, through deliver() here or through receive() from the room's channel.
 * Song-end and progress timers run only while m_timed is set.
 */
#include "room.h"

#include "redisroomstore.h"
#include "roommember.h"
#include "roomserver.h"
#include "together/roomactions.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>

using namespace RoomProtocol;

namespace {

// Conflicting changes from other nodes make an operation start over; a room
// this busy refuses the operation rather than retrying forever.
constexpr int maxAttempts = 20;
// At most this many queued operations go out in one commit.
constexpr qsizetype maxBatch = 32;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

Room::Room(const QString &id, const QString &creatorKey, int progressIntervalMs,
           RedisRoomStore *store, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_creatorKey(creatorKey)
    , m_store(store)
{
    m_songTimer.setSingleShot(true);
    // Precise, so the song ends close to the computed millisecond.
    m_songTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_songTimer, &QTimer::timeout, this, &Room::onSongTimer);
    m_progressTimer.setInterval(progressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &Room::broadcastProgress);
    if (m_store) {
        // Timed work waits for the lease; operations wait for the state.
        m_timed = false;
        recover();
    }
}

QJsonObject Room::errorAnswer(int action, const QString &message)
{
    QJsonObject answer { { QStringLiteral("status"), QStringLiteral("error") },
                         { QStringLiteral("message"), message } };
    // Server pushes (CurrentSong, Playlist, SongChanged through Progress, ChatEcho, Activity) and
    // negative actions get no "action" key; every other action does.
    const bool clientChecksErrors = action != CurrentSong && action != Playlist
        && !(action >= SongChanged && action <= Progress) && action != ChatEcho
        && action != Activity && action >= 0;
    if (clientChecksErrors)
        answer.insert(QStringLiteral("action"), action);
    return answer;
}

QJsonObject Room::Seat::clientListItem() const
{
    return QJsonObject {
        { QStringLiteral("userId"), userid },
        { QStringLiteral("nickname"), nickname },
        { QStringLiteral("avatar_url"), avatar },
    };
}

QJsonObject Room::summary() const
{
    const RoomSong *song = currentSong();
    return QJsonObject {
        { QStringLiteral("room_id"), m_id },
        { QStringLiteral("cover_url"), song ? song->coverUrl : QString() },
        { QStringLiteral("current_song"), song ? song->songname : QString() },
        { QStringLiteral("singername"), song ? song->singername : QString() },
        { QStringLiteral("member_count"), memberCount() },
    };
}

const RoomSong *Room::currentSong() const
{
    // -1 means no song, as does an index left past the end of the playlist.
    if (m_current < 0 || m_current >= m_playlist.size())
        return nullptr;
    return &m_playlist.at(m_current);
}

qint64 Room::lengthMs(const RoomSong &song) const
{
    // An unknown duration still gets a finite length, so the song timer can end the song.
    return song.durationMs > 0 ? song.durationMs : unknownLengthMs;
}

qint64 Room::positionMs() const
{
    const RoomSong *song = currentSong();
    if (!song)
        return 0;
    // For example, base 10000 ms playing for 3000 ms gives 13000, capped at the song's length;
    // paused, it is the base alone. The start time may come from another node's clock, and qMax
    // keeps a future start from subtracting.
    const qint64 position
        = m_basePositionMs + (m_playing ? qMax<qint64>(0, nowMs() - m_startedAtMs) : 0);
    return qMin(position, lengthMs(*song));
}

double Room::playedPercent() const
{
    // Members would seek to a fraction of a length nobody knows yet.
    const RoomSong *song = currentSong();
    // For example, 30000 ms into a 200000 ms song gives 0.15.
    if (!song || song->durationMs <= 0)
        return 0.0;
    return static_cast<double>(positionMs()) / static_cast<double>(song->durationMs);
}

void Room::stampPosition(QJsonObject &info) const
{
    // Members keep in step by these: the position in ms (the fraction is
    // coarse for long songs) as of this server's clock reading.
    const qint64 now = nowMs();
    info.insert(QStringLiteral("position_ms"), positionMs());
    info.insert(QStringLiteral("server_time"), now);
}

QJsonObject Room::songInfo() const
{
    const RoomSong *song = currentSong();
    if (!song)
        return {};
    QJsonObject info = song->playlistItem();
    // Members resolve the audio address with the music service themselves.
    info.insert(QStringLiteral("song_url"), QString());
    info.insert(QStringLiteral("played_percent"), playedPercent());
    info.insert(QStringLiteral("is_playing"), m_playing ? 1 : 0);
    stampPosition(info);
    return info;
}

QJsonObject Room::playlistMessage(int action) const
{
    QJsonArray items;
    for (const RoomSong &song : m_playlist)
        items.append(song.playlistItem());
    QJsonObject message { { QStringLiteral("action"), action },
                          { QStringLiteral("playlist"), items } };
    if (currentSong())
        message.insert(QStringLiteral("song_info"), songInfo());
    return message;
}

QJsonObject Room::clientListMessage(int action) const
{
    QJsonArray list;
    for (const Seat &seat : m_seats)
        list.append(seat.clientListItem());
    return { { QStringLiteral("action"), action }, { QStringLiteral("client_list"), list } };
}

int Room::indexOf(const QString &songhash) const
{
    // An empty hash never matches, even a song whose hash is empty.
    if (songhash.isEmpty())
        return -1;
    for (int i = 0; i < m_playlist.size(); ++i) {
        if (m_playlist.at(i).songhash == songhash)
            return i;
    }
    return -1;
}

int Room::seatOf(const QString &userid) const
{
    for (int i = 0; i < m_seats.size(); ++i) {
        if (m_seats.at(i).userid == userid)
            return i;
    }
    return -1;
}

void Room::startSong(int index)
{
    m_current = index;
    m_basePositionMs = 0;
    m_playing = true;
    m_startedAtMs = nowMs();
    scheduleTimers();
}

void Room::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    // Resuming restarts the clock from now, while pausing folds the elapsed time into the base.
    // For example, pausing 5000 ms after a start at base 0 leaves base 5000, so positionMs is the
    // same just before and after.
    if (playing)
        m_startedAtMs = nowMs();
    else
        m_basePositionMs = positionMs();
    m_playing = playing;
    scheduleTimers();
}

void Room::scheduleTimers()
{
    const RoomSong *song = currentSong();
    // Timers run only for the timed node, while a song plays.
    if (!song || !m_playing || !m_timed) {
        m_songTimer.stop();
        m_progressTimer.stop();
        return;
    }
    const qint64 remaining = qMax<qint64>(0, lengthMs(*song) - positionMs());
    // Capped at a day because QTimer takes an int; onSongTimer reschedules while the song has time
    // left.
    m_songTimer.start(static_cast<int>(qMin<qint64>(remaining, 24 * 3600 * 1000)));
    // A running progress timer is not restarted, so frequent changes do not keep postponing its
    // ticks.
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
}

void Room::onSongTimer()
{
    // Runs as an operation so the change is committed; the state may have moved on meanwhile,
    // hence the recheck.
    run([this] {
        const RoomSong *song = currentSong();
        if (!song || !m_playing)
            return;
        if (positionMs() < lengthMs(*song)) {
            scheduleTimers();
            return;
        }
        // Wraps from the last song to the first; for example, with 3 songs, index 2 goes to 0.
        startSong((m_current + 1) % static_cast<int>(m_playlist.size()));
        broadcastSongInfo();
    });
}

void Room::broadcastProgress()
{
    run([this] {
        const RoomSong *song = currentSong();
        // No progress for songs of unknown length.
        if (!song || !m_playing || song->durationMs <= 0)
            return;
        QJsonObject data { { QStringLiteral("songhash"), song->songhash },
                           { QStringLiteral("played_percent"), playedPercent() },
                           { QStringLiteral("is_playing"), 1 } };
        stampPosition(data);
        broadcast({ { QStringLiteral("action"), Progress }, { QStringLiteral("data"), data } });
    });
}

void Room::reply(RoomMember *to, const QJsonObject &message)
{
    // Sent only after the operation is committed, in committed().
    m_replies.append({ to, message });
}

void Room::broadcast(const QJsonObject &message)
{
    // Leaves with the operation's commit, as part of the envelope.
    m_outbox.append(Outgoing(message));
}

void Room::broadcastSongInfo()
{
    if (currentSong())
        broadcast(
            { { QStringLiteral("action"), SongChanged }, { QStringLiteral("data"), songInfo() } });
}

void Room::broadcastPlaylist()
{
    // Flagged for queueing: in deliver, a member that is behind skips it instead of receiving it.
    m_outbox.append(Outgoing(playlistMessage(PlaylistChanged), {}, {}, true));
}

void Room::logActivity(const QString &userid, const QString &nickname, const QString &avatar,
                       const QString &message)
{
    const QJsonObject entry { { QStringLiteral("msg_type"), QStringLiteral("action") },
                              { QStringLiteral("userid"), userid },
                              { QStringLiteral("nickname"), nickname },
                              { QStringLiteral("avatar_url"), avatar },
                              { QStringLiteral("message"), message },
                              { QStringLiteral("time"), QDateTime::currentSecsSinceEpoch() } };
    m_activity.append(entry);
    // The log keeps only the newest maxActivity entries.
    while (m_activity.size() > maxActivity)
        m_activity.removeFirst();
    broadcast({ { QStringLiteral("action"), Activity },
                { QStringLiteral("actions"), QJsonArray { entry } } });
}

// apply changes fields and queues messages; unavailable is called if the operation cannot be
// committed; batchable lets it share a commit with its neighbours.
void Room::run(std::function<void()> apply, std::function<void()> unavailable, bool batchable)
{
    m_operations.enqueue({ std::move(apply), std::move(unavailable), batchable });
    runNext();
}

void Room::runNext()
{
    while (!m_busy && !m_operations.isEmpty()) {
        // These buffers belong to the operation about to run.
        m_outbox.clear();
        m_replies.clear();
        m_joiner.clear();
        // Without a store, each operation counts as committed at once under the next version and
        // is delivered here.
        if (!m_store) {
            m_operations.head().apply();
            m_operations.dequeue();
            committed(++m_version, true);
            continue;
        }
        const QJsonObject before = state();
        m_operations.head().apply();
        // What waited behind a commit goes out in one: under changes from other
        // nodes, one round trip per operation would fall behind.
        qsizetype batch = 1;
        // Joins more operations only while the store is up, no operation so far set a joiner, and
        // the head and each joined one are batchable; it stops at the first that is not.
        while (m_store->isAvailable() && m_joiner.isEmpty() && batch < m_operations.size()
               && batch < maxBatch && m_operations.head().batchable
               && m_operations.at(batch).batchable) {
            m_operations.at(batch).apply();
            ++batch;
        }
        const QJsonObject after = state();
        // Nothing stored changed, so only messages go out: published without state, not delivered
        // here directly, and replies still sent.
        if (after == before) {
            m_operations.remove(0, batch);
            if (!m_outbox.isEmpty())
                m_store->publish(m_id, envelope({}));
            committed(0, false);
            continue;
        }
        Operation &operation = m_operations.head();
        // attempts counts conflicts of the head operation; more than 20, or the store being down,
        // ends its tries.
        if (!m_store->isAvailable() || ++operation.attempts > maxAttempts) {
            // The room's own work (no unavailable callback, not batched) keeps its changes locally
            // and is delivered here with version 0, leaving m_version as it was.
            if (batch == 1 && !operation.unavailable) {
                // Work of the room itself goes on here from the last state.
                m_operations.dequeue();
                committed(0, true);
                continue;
            }
            // Anything else is rolled back to the state before it and failed.
            adopt(m_version, before);
            failOperations(batch);
            continue;
        }
        m_busy = true;
        QPointer<Room> guard(this);
        // A room without seats is stored as empty state, which the commit script turns into
        // deleting the room and its summary.
        const QByteArray stored = m_seats.isEmpty()
            ? QByteArray()
            : QJsonDocument(after).toJson(QJsonDocument::Compact);
        m_store->commit(m_id, m_version, stored,
                        QJsonDocument(summary()).toJson(QJsonDocument::Compact), envelope(after),
                        [guard, before, batch](bool done, const RedisRoomStore::Snapshot &current) {
                            Room *room = guard.data();
                            if (!room)
                                return;
                            room->m_busy = false;
                            if (done) {
                                // Only committed operations leave the queue; after a conflict they
                                // stay at the head and runNext applies them again to the adopted
                                // state.
                                room->m_operations.remove(0, batch);
                                room->committed(current.version, false);
                            } else if (current.reached) {
                                // Another node changed the room first: start over from its state,
                                // or from a newer one its broadcasts brought meanwhile.
                                if (current.version > room->m_version)
                                    room->adopt(current.version,
                                                QJsonDocument::fromJson(current.state).object());
                                else
                                    room->adopt(room->m_version, room->m_stable);
                            } else {
                                // Redis could not be asked: roll back and fail the batch.
                                room->adopt(room->m_version, before);
                                room->failOperations(batch);
                            }
                            room->runNext();
                        });
    }
    if (isIdle())
        emit idle();
}

void Room::committed(qint64 version, bool deliverHere)
{
    // A version not below m_version is recorded, and the state as committed becomes m_stable, the
    // fallback after a later conflict; version 0 changes neither.
    if (version > 0 && version >= m_version) {
        m_version = version;
        if (m_store)
            m_stable = state();
    }
    // The joiner's joinedAt becomes the commit version, so deliver sends it messages from that
    // version on.
    for (RoomMember *member : std::as_const(m_local)) {
        if (member->key == m_joiner && member->joinedAt == 0 && version > 0)
            member->joinedAt = version;
    }
    // Committed operations are not delivered here: their outbox reaches members through receive()
    // when the broadcast arrives.
    if (deliverHere)
        deliver(m_outbox, version);
    const auto replies = m_replies;
    for (const auto &[member, message] : replies) {
        if (member)
            member->send(message);
    }
    // Members whose seats this change removed are let go.
    dropUnseated();
}

void Room::failOperations(qsizetype count)
{
    // The first count operations fail in queue order; an operation without an unavailable callback
    // fails silently.
    while (!m_operations.isEmpty() && count-- > 0) {
        const Operation failed = m_operations.dequeue();
        if (failed.unavailable)
            failed.unavailable();
    }
}

void Room::deliver(const QList<Outgoing> &outgoing, qint64 version)
{
    // The copy is walked while m_local is rechecked for each send.
    const QList<RoomMember *> members = m_local; // a send may drop a member
    for (const Outgoing &item : outgoing) {
        const QString text = compact(item.message);
        for (RoomMember *member : members) {
            // Skipped: members not yet joined, those who joined after this version, and those
            // dropped meanwhile. Version 0 (uncommitted or progress) skips only the middle test.
            if (member->joinedAt == 0 || (version > 0 && member->joinedAt > version)
                || !m_local.contains(member))
                continue;
            // only targets one member key, except leaves one out.
            if ((!item.only.isEmpty() && member->key != item.only) || member->key == item.except)
                continue;
            if (item.queue && member->isBehind())
                member->skipQueue();
            else
                member->sendText(text);
        }
    }
}

QJsonObject Room::state() const
{
    QJsonArray seats;
    // Seat arrays are positional; adopt reads them back by the same indexes, so both must change
    // together.
    for (const Seat &seat : m_seats)
        seats.append(QJsonArray { seat.key, seat.node, seat.userid, seat.nickname, seat.avatar,
                                  seat.token });
    QJsonArray playlist;
    for (const RoomSong &song : m_playlist) {
        QJsonObject item = song.playlistItem();
        // ms keeps the duration, which adopt restores through setLength.
        item.insert(QStringLiteral("ms"), song.durationMs);
        playlist.append(item);
    }
    QJsonArray activity;
    for (const QJsonObject &entry : m_activity)
        activity.append(entry);
    // started is an absolute clock reading, so any node can compute the position from it.
    return {
        { QStringLiteral("creator"), m_creatorKey },  { QStringLiteral("seats"), seats },
        { QStringLiteral("playlist"), playlist },     { QStringLiteral("current"), m_current },
        { QStringLiteral("playing"), m_playing },     { QStringLiteral("base"), m_basePositionMs },
        { QStringLiteral("started"), m_startedAtMs }, { QStringLiteral("activity"), activity }
    };
}

// Keys: o holds the outbox entries (m message, only, except, q queue), j the joiner, s the state.
// An empty state leaves out s, so receivers adopt nothing.
QByteArray Room::envelope(const QJsonObject &state) const
{
    QJsonArray items;
    for (const Outgoing &item : m_outbox) {
        QJsonObject entry { { QStringLiteral("m"), item.message } };
        if (!item.only.isEmpty())
            entry.insert(QStringLiteral("only"), item.only);
        if (!item.except.isEmpty())
            entry.insert(QStringLiteral("except"), item.except);
        if (item.queue)
            entry.insert(QStringLiteral("q"), true);
        items.append(entry);
    }
    QJsonObject envelope { { QStringLiteral("o"), items } };
    if (!m_joiner.isEmpty())
        envelope.insert(QStringLiteral("j"), m_joiner);
    if (!state.isEmpty())
        envelope.insert(QStringLiteral("s"), state);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Every shared field is replaced from the state; missing fields get defaults (no song, paused,
// empty lists). The timers are rescheduled for the new position.
void Room::adopt(qint64 version, const QJsonObject &state)
{
    m_version = version;
    m_stable = state;
    m_seats.clear();
    for (const QJsonValue &value : state.value(QLatin1String("seats")).toArray()) {
        const QJsonArray seat = value.toArray();
        // Fields in the order state() writes them.
        m_seats.append({ seat.at(0).toString(), seat.at(1).toString(), seat.at(2).toString(),
                         seat.at(3).toString(), seat.at(4).toString(), seat.at(5).toString() });
    }
    m_playlist.clear();
    // Recomputed from the songs as they are read.
    m_playlistBytes = 0;
    for (const QJsonValue &value : state.value(QLatin1String("playlist")).toArray()) {
        const QJsonObject item = value.toObject();
        RoomSong song;
        song.songname = item.value(QLatin1String("songname")).toString();
        song.songhash = item.value(QLatin1String("songhash")).toString();
        song.singername = item.value(QLatin1String("singername")).toString();
        song.albumName = item.value(QLatin1String("album_name")).toString();
        song.coverUrl = item.value(QLatin1String("cover_url")).toString();
        song.addedByNickname = item.value(QLatin1String("added_by_nickname")).toString();
        song.addedByAvatar = item.value(QLatin1String("added_by_avatar")).toString();
        song.setLength(item.value(QLatin1String("ms")).toInteger());
        m_playlistBytes += song.serializedBytes();
        m_playlist.append(song);
    }
    // A state without a creator keeps the current one.
    if (state.contains(QLatin1String("creator")))
        m_creatorKey = state.value(QLatin1String("creator")).toString();
    m_current = state.value(QLatin1String("current")).toInt(-1);
    m_playing = state.value(QLatin1String("playing")).toBool();
    m_basePositionMs = state.value(QLatin1String("base")).toInteger();
    m_startedAtMs = state.value(QLatin1String("started")).toInteger();
    m_activity.clear();
    for (const QJsonValue &value : state.value(QLatin1String("activity")).toArray())
        m_activity.append(value.toObject());
    scheduleTimers();
}

void Room::dropUnseated()
{
    const QList<RoomMember *> members = m_local;
    for (RoomMember *member : members) {
        // Members still joining have no seat yet and are kept.
        if (member->joinedAt == 0)
            continue;
        const bool seated
            = std::any_of(m_seats.cbegin(), m_seats.cend(),
                          [member](const Seat &seat) { return seat.key == member->key; });
        if (!seated) {
            m_local.removeOne(member);
            // Their signals to this room are cut before displaced hands them on.
            member->disconnect(this);
            emit displaced(member);
        }
    }
}

void Room::receive(qint64 version, const QByteArray &data)
{
    const QJsonObject envelope = QJsonDocument::fromJson(data).object();
    // Only a strictly newer version carrying state is adopted. The echo of this node's own commit
    // has m_version already, so only its messages are delivered.
    const bool newer = version > m_version && envelope.contains(QLatin1String("s"));
    if (newer)
        adopt(version, envelope.value(QLatin1String("s")).toObject());
    const QString joiner = envelope.value(QLatin1String("j")).toString();
    QList<Outgoing> outgoing;
    for (const QJsonValue &value : envelope.value(QLatin1String("o")).toArray()) {
        const QJsonObject entry = value.toObject();
        outgoing.append(Outgoing(entry.value(QLatin1String("m")).toObject(),
                                 entry.value(QLatin1String("only")).toString(),
                                 entry.value(QLatin1String("except")).toString(),
                                 entry.value(QLatin1String("q")).toBool()));
    }
    for (RoomMember *member : std::as_const(m_local)) {
        // A joiner on this node that is still unmarked gets the broadcast's version, as
        // committed() does for commits made here.
        if (!joiner.isEmpty() && member->key == joiner && member->joinedAt == 0)
            member->joinedAt = version;
    }
    deliver(outgoing, version);
    // While a commit is pending, seats may still change, so unseated members are dropped in
    // committed() instead.
    if (newer && !m_busy)
        dropUnseated();
}

void Room::setLeaseHeld(bool held)
{
    if (held == m_timed)
        return;
    m_timed = held;
    qCInfo(lcRoomServer) << (held ? "holding" : "released") << "the lease of room" << m_id;
    // Starts or stops the timers now that m_timed changed.
    scheduleTimers();
}

void Room::recover()
{
    // Busy until the state is known, so no queued operation runs before it.
    m_busy = true;
    QPointer<Room> guard(this);
    m_store->follow(m_id, [guard](const RedisRoomStore::Snapshot &snapshot) {
        Room *room = guard.data();
        if (!room)
            return;
        // Redis could not be read: everything queued fails.
        if (!snapshot.reached) {
            room->m_busy = false;
            room->failOperations(room->m_operations.size());
            if (room->isIdle())
                emit room->idle();
            return;
        }
        // Committing at version 0 succeeds only while the room key is still missing; otherwise the
        // answer brings the state another node stored.
        if (snapshot.version == 0 && !room->m_seats.isEmpty()) {
            // Redis lost the room (it restarted): it comes back from this copy.
            const QJsonObject copy = room->state();
            // Cleared so the envelope carries the state and no messages.
            room->m_outbox.clear();
            room->m_joiner.clear();
            room->m_store->commit(
                room->m_id, 0, QJsonDocument(copy).toJson(QJsonDocument::Compact),
                QJsonDocument(room->summary()).toJson(QJsonDocument::Compact), room->envelope(copy),
                [guard](bool done, const RedisRoomStore::Snapshot &current) {
                    Room *restored = guard.data();
                    if (!restored)
                        return;
                    restored->m_busy = false;
                    // Restored: the in-memory state is now stored under the returned version.
                    if (done)
                        restored->m_version = current.version;
                    else if (current.reached)
                        restored->adopt(current.version,
                                        QJsonDocument::fromJson(current.state).object());
                    restored->runNext();
                });
            return;
        }
        // Version 0 with empty state gives an empty room with no song.
        room->adopt(snapshot.version, QJsonDocument::fromJson(snapshot.state).object());
        room->m_busy = false;
        room->runNext();
    });
}
