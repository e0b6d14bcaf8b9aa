// What members ask of a room; each change runs as one operation of the room.
#include "room.h"

#include "redisroomstore.h"
#include "roommember.h"
#include "roomserver.h"
#include "together/roomactions.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>

using namespace RoomProtocol;

namespace {

// Wraps a song name in book-title brackets for the activity lines logged below.
QString quoted(const QString &title)
{
    return QStringLiteral("《%1》").arg(title);
}

// Joins two 64-bit values from the system generator, each printed as 16 zero-padded hex digits, so
// every token is exactly 32 hex characters and a fresh one is made on every seating.
QString newToken()
{
    QRandomGenerator *random = QRandomGenerator::system();
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

// The member joins m_local at once, before its seat is decided, and refuse undoes exactly that
// (removal and the room's connections to it) before calling the caller's refused. The guard lets
// the seating and the refusal skip a member that was deleted before they run.
void Room::admit(RoomMember *member, const QString &rejoinToken, int maxMembers,
                 std::function<void(const QString &problem)> refused)
{
    m_local.append(member);
    // A member that skipped a playlist queue while behind gets the whole current playlist once it
    // catches up, so it never stays on a stale list.
    connect(member, &RoomMember::caughtUp, this,
            [this, member] { member->send(playlistMessage(PlaylistChanged)); });
    QPointer<RoomMember> guard(member);
    auto refuse = [this, guard, refused](const QString &problem) {
        if (guard) {
            m_local.removeOne(guard.data());
            guard->disconnect(this);
        }
        refused(problem);
    };
    // The second function answers when the room service cannot run the operation, refusing the
    // join with a try-later message.
    run(
        [this, guard, rejoinToken, maxMembers, refuse] {
            if (guard)
                seat(guard, rejoinToken, maxMembers, refuse);
        },
        [refuse] { refuse(QStringLiteral("房间服务暂时不可用，请稍后再试")); }, false);
}

// A user id that already holds a seat is only let in with that seat's exact token, and an empty
// token never matches. A rejoin takes over the existing seat, so it is not counted against
// maxMembers. For example, with maxMembers 100 and 100 seats, a new user id is refused as full,
// while a seated user id with the right token is admitted.
void Room::seat(RoomMember *member, const QString &rejoinToken, int maxMembers,
                const std::function<void(const QString &)> &refused)
{
    const int held = seatOf(member->userid);
    // Without a credential in the protocol, the first connection keeps the
    // user id; only it knows the token it was given.
    if (held >= 0 && (rejoinToken.isEmpty() || rejoinToken != m_seats.at(held).token)) {
        refused(QStringLiteral("该用户已在房间中"));
        return;
    }
    if (held < 0 && m_seats.size() >= maxMembers) {
        refused(QStringLiteral("房间人数已满"));
        return;
    }
    // The seat gets a newly made token, so each successful seating replaces the old token and the
    // previous one stops working for later rejoins.
    Seat newcomer { member->key,    m_store ? m_store->nodeId() : QString(),
                    member->userid, member->nickname,
                    member->avatar, newToken() };
    m_joiner = member->key;
    // History first: the newcomer's own arrival is not part of it.
    if (!m_activity.isEmpty()) {
        QJsonArray history;
        for (auto it = m_activity.crbegin(); it != m_activity.crend(); ++it)
            history.append(*it);
        m_outbox.append(Outgoing(
            { { QStringLiteral("action"), Activity }, { QStringLiteral("actions"), history } },
            member->key));
    }
    // Replacing in place keeps the seat's position in the list and leaves the seat count
    // unchanged.
    if (held >= 0)
        m_seats[held] = newcomer; // the old connection leaves without a trace
    else
        m_seats.append(newcomer);
    // Only the copy built for the newcomer's key carries rejoin_token. The plain list queued next
    // never contains it.
    const QJsonObject list = clientListMessage(Members);
    QJsonObject answer = list;
    answer.insert(QStringLiteral("rejoin_token"), newcomer.token);
    m_outbox.append(Outgoing(answer, member->key));
    m_outbox.append(Outgoing(list, {}, member->key));
    // Only a newly taken seat is logged, so a reconnect with the token leaves no join line in the
    // history.
    if (held < 0)
        logActivity(member->userid, member->nickname, member->avatar, QStringLiteral("加入了房间"));
}

// removeOne fails for a member that was never local or has already left, which makes a second call
// do nothing. Key and user id are copied by value so the operation does not depend on the member
// object still existing when it runs.
void Room::leave(RoomMember *member)
{
    if (!m_local.removeOne(member))
        return;
    member->disconnect(this);
    const QString key = member->key;
    const QString userid = member->userid;
    run([this, key, userid] { unseat(key, userid); });
}

// A seat must match both key and user id. A seat already taken over by a rejoin carries the new
// connection's key, so the old connection leaving does not remove it. When the last seat goes,
// playback stops and nothing is broadcast or logged.
void Room::unseat(const QString &key, const QString &userid)
{
    for (qsizetype i = 0; i < m_seats.size(); ++i) {
        if (m_seats.at(i).key != key || m_seats.at(i).userid != userid)
            continue;
        const Seat gone = m_seats.takeAt(i);
        if (m_seats.isEmpty()) {
            setPlaying(false);
            return;
        }
        broadcast(clientListMessage(Members));
        logActivity(gone.userid, gone.nickname, gone.avatar, QStringLiteral("离开了房间"));
        return;
    }
}

// Collects the distinct nodes other than this one that hold seats and asks the store which of them
// are live. Seats on nodes not reported live are then removed inside a room operation. Without a
// store no node is collected, so the early return also covers a null m_store.
void Room::sweepLostNodes()
{
    QStringList nodes;
    for (const Seat &seat : std::as_const(m_seats)) {
        if (m_store && seat.node != m_store->nodeId() && !nodes.contains(seat.node))
            nodes.append(seat.node);
    }
    if (nodes.isEmpty())
        return;
    QPointer<Room> guard(this);
    m_store->liveNodes(nodes, [guard, nodes](const QSet<QString> &live) {
        // If every node asked about came back live, there is nothing to sweep. The guard skips a
        // room deleted while the store was answering.
        if (!guard || live.size() == nodes.size())
            return;
        guard->run([room = guard.data(), live] {
            const QString self = room->m_store->nodeId();
            // Iterates over a copy because unseat removes entries from m_seats.
            const QList<Seat> seats = room->m_seats;
            for (const Seat &seat : seats) {
                if (seat.node != self && !live.contains(seat.node))
                    room->unseat(seat.key, seat.userid);
            }
        });
    });
}

// Returns the local connection that currently owns the user's seat. It must be seated (joinedAt
// above 0) and its key must match the seat's key, so a connection still joining, or one whose seat
// a rejoin took over, is never returned. Returns null when no connection on this node owns the
// seat.
RoomMember *Room::holder(const QString &userid) const
{
    for (RoomMember *member : m_local) {
        if (member->userid == userid && member->joinedAt > 0 && seatOf(userid) >= 0
            && m_seats.at(seatOf(userid)).key == member->key)
            return member;
    }
    return nullptr;
}

// Heartbeats are answered directly and skip the action, identity and params checks as well as the
// room operation. A userid field is optional, but when present it must match the identity from the
// connection's query. A missing params field becomes an empty object.
void Room::handleFrame(RoomMember *from, const QString &text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        refuse(from, -1, QStringLiteral("消息格式错误"));
        return;
    }
    const QJsonObject message = document.object();
    if (message.value(QLatin1String("type")).toString() == QLatin1String("heartbeat")) {
        from->send({ { QStringLiteral("type"), QStringLiteral("heartbeat") },
                     { QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch() } });
        return;
    }

    const QJsonValue actionValue = message.value(QLatin1String("action"));
    // Any non-number gives -1 here, and the isDouble check below rejects it anyway.
    const double actionNumber = actionValue.toDouble(-1);
    // The range check comes before the int casts, so an out-of-range double is never converted.
    // For example, 3 gives 3, while 3.5, "3" and 1e6 all give -1.
    const int action = actionValue.isDouble() && actionNumber >= 0 && actionNumber < 100000
            && actionNumber == static_cast<double>(static_cast<int>(actionNumber))
        ? static_cast<int>(actionNumber)
        : -1;
    if (action < 0) {
        refuse(from, -1, QStringLiteral("未知的操作"));
        return;
    }
    const QJsonValue claimed = message.value(QLatin1String("userid"));
    if (!claimed.isUndefined() && claimed.toString() != from->userid) {
        qCInfo(lcRoomServer) << "member" << from->userid << "claimed another user id";
        refuse(from, action, QStringLiteral("用户身份不匹配"));
        return;
    }
    const QJsonValue params = message.value(QLatin1String("params"));
    if (!params.isUndefined() && !params.isObject()) {
        refuse(from, action, QStringLiteral("参数格式错误"));
        return;
    }
    handleRequest(from, action, params.toObject());
}

// Errors go out at most once per second per member. Any others in that second are dropped without
// an answer.
void Room::refuse(RoomMember *member, int action, const QString &message)
{
    if (member->mayReportError())
        member->send(errorAnswer(action, message));
}

// The request runs as a room operation. The member may be gone by the time it runs, hence the
// guard. If the operation cannot run, the member that is still connected gets a try-later error.
void Room::handleRequest(RoomMember *member, int action, const QJsonObject &params)
{
    QPointer<RoomMember> guard(member);
    auto unavailable = [guard, action] {
        if (guard)
            guard->send(errorAnswer(action, QStringLiteral("房间服务暂时不可用，请稍后再试")));
    };
    run(
        [this, guard, action, params] {
            RoomMember *from = guard.data();
            if (!from)
                return;
            // Read once for the actions that name a song. A missing or non-string field gives an
            // empty string.
            const QString hash
                = RoomFields::string(params, QStringLiteral("songhash")).value_or(QString());
            switch (action) {
            case CurrentSong: {
                // A client asking for the current song can also report a song's length with the
                // same params.
                learnLength(params);
                QJsonObject answer { { QStringLiteral("action"), CurrentSong } };
                if (currentSong())
                    answer.insert(QStringLiteral("data"), songInfo());
                reply(from, answer);
                return;
            }
            case Playlist:
                reply(from, playlistMessage(Playlist));
                return;
            case MemberList:
                reply(from, clientListMessage(MemberList));
                return;
            // Wraps around the playlist: with 3 songs and the third playing (index 2), (2+1)%3
            // picks index 0. With nothing current, playback starts at index 0.
            case Next:
                if (m_playlist.isEmpty()) {
                    reply(from, errorAnswer(action, QStringLiteral("播放列表为空")));
                    return;
                }
                startSong(m_current < 0 ? 0
                                        : (m_current + 1) % static_cast<int>(m_playlist.size()));
                broadcastSongInfo();
                logActivity(from->userid, from->nickname, from->avatar,
                            QStringLiteral("切换到了下一首"));
                return;
            case PlayByHash: {
                const int index = indexOf(hash);
                if (index < 0) {
                    reply(from, errorAnswer(action, QStringLiteral("歌曲不在播放列表中")));
                    return;
                }
                startSong(index);
                broadcastSongInfo();
                logActivity(from->userid, from->nickname, from->avatar,
                            QStringLiteral("播放了") + quoted(m_playlist.at(index).songname));
                return;
            }
            case Pause:
            case Resume:
                if (!currentSong()) {
                    reply(from, errorAnswer(action, QStringLiteral("当前没有正在播放的歌曲")));
                    return;
                }
                // Pause and Resume share one path, and setPlaying gets true only for Resume.
                setPlaying(action == Resume);
                broadcastSongInfo();
                logActivity(from->userid, from->nickname, from->avatar,
                            action == Resume ? QStringLiteral("继续了播放")
                                             : QStringLiteral("暂停了播放"));
                return;
            case AddSong:
                addSong(from, params);
                return;
            case RemoveSong:
                removeSong(from, hash);
                return;
            case MoveUp:
                moveUp(from, hash);
                return;
            case Chat:
                handleChat(from, params);
                return;
            default:
                reply(from, errorAnswer(action, QStringLiteral("未知的操作")));
            }
        },
        unavailable);
}

// The trimmed text must pass the clean-text check. The echo and the history entry carry the same
// timestamp. The history keeps at most maxActivity entries and drops the oldest first.
void Room::handleChat(RoomMember *from, const QJsonObject &params)
{
    const QString text
        = RoomFields::string(params, QStringLiteral("message")).value_or(QString()).trimmed();
    if (!RoomFields::isCleanText(text, RoomFields::maxChatLength, false)) {
        reply(from, errorAnswer(Chat, QStringLiteral("消息内容无效")));
        return;
    }
    const qint64 time = QDateTime::currentSecsSinceEpoch();
    broadcast({ { QStringLiteral("action"), ChatEcho },
                { QStringLiteral("data"),
                  QJsonObject { { QStringLiteral("userid"), from->userid },
                                { QStringLiteral("nickname"), from->nickname },
                                { QStringLiteral("avatar_url"), from->avatar },
                                { QStringLiteral("message"), text },
                                { QStringLiteral("time"), time } } } });
    m_activity.append(QJsonObject { { QStringLiteral("msg_type"), QStringLiteral("chat") },
                                    { QStringLiteral("userid"), from->userid },
                                    { QStringLiteral("nickname"), from->nickname },
                                    { QStringLiteral("avatar_url"), from->avatar },
                                    { QStringLiteral("message"), text },
                                    { QStringLiteral("time"), time } });
    while (m_activity.size() > maxActivity)
        m_activity.removeFirst();
}

// Only fills in a length that was not already known, so the first report for a song wins.
// m_playlistBytes is kept in step by removing the song's old serialized size and adding its new
// one. Timers are rescheduled only when the song is the one playing.
void Room::learnLength(const QJsonObject &params)
{
    const qint64 ms = RoomSong::reportedLengthMs(params);
    const int index
        = indexOf(RoomFields::string(params, QStringLiteral("songhash")).value_or(QString()));
    if (ms <= 0 || index < 0 || m_playlist.at(index).durationMs > 0)
        return;
    RoomSong &song = m_playlist[index];
    m_playlistBytes -= song.serializedBytes();
    song.setLength(ms);
    m_playlistBytes += song.serializedBytes();
    if (index == m_current)
        scheduleTimers();
    broadcastPlaylist();
}

// Duplicate hashes are refused. The adder's nickname and avatar are set before measuring, so they
// count toward the byte cap. The count cap and the total-bytes cap are both checked before
// appending. If nothing was playing, the new song starts, and the playlist is broadcast before the
// song info.
void Room::addSong(RoomMember *from, const QJsonObject &params)
{
    QString error;
    std::optional<RoomSong> song = RoomSong::fromParams(params, &error);
    if (!song) {
        reply(from, errorAnswer(AddSong, error));
        return;
    }
    if (indexOf(song->songhash) >= 0) {
        reply(from, errorAnswer(AddSong, QStringLiteral("歌曲已在播放列表中")));
        return;
    }
    song->addedByNickname = from->nickname;
    song->addedByAvatar = from->avatar;
    const qint64 bytes = song->serializedBytes();
    if (m_playlist.size() >= maxSongs || m_playlistBytes + bytes > maxPlaylistBytes) {
        reply(from, errorAnswer(AddSong, QStringLiteral("播放列表已满")));
        return;
    }
    m_playlist.append(*song);
    m_playlistBytes += bytes;
    const bool startNow = m_current < 0;
    if (startNow)
        startSong(static_cast<int>(m_playlist.size()) - 1);
    broadcastPlaylist();
    if (startNow)
        broadcastSongInfo();
    logActivity(from->userid, from->nickname, from->avatar,
                QStringLiteral("添加了") + quoted(song->songname));
}

// Keeps m_current on the same song. For example, with the fourth song playing (index 3), removing
// index 1 makes it index 2. Removing the playing song starts whichever song now sits at its index,
// wrapping around: with 4 songs and index 3 removed, 3%3 restarts at 0. Removing the only song
// stops playback instead.
void Room::removeSong(RoomMember *from, const QString &songhash)
{
    const int index = indexOf(songhash);
    if (index < 0) {
        reply(from, errorAnswer(RemoveSong, QStringLiteral("歌曲不在播放列表中")));
        return;
    }
    const RoomSong removed = m_playlist.takeAt(index);
    m_playlistBytes -= removed.serializedBytes();
    const QString what = QStringLiteral("移除了") + quoted(removed.songname);
    if (index < m_current) {
        --m_current;
    } else if (index == m_current) {
        if (m_playlist.isEmpty()) {
            // Members still follow the removed song: tell them it stopped.
            QJsonObject stopped = removed.playlistItem();
            stopped.insert(QStringLiteral("song_url"), QString());
            stopped.insert(QStringLiteral("played_percent"), playedPercent());
            stopped.insert(QStringLiteral("is_playing"), 0);
            m_current = -1;
            setPlaying(false);
            broadcastPlaylist();
            broadcast(
                { { QStringLiteral("action"), SongChanged }, { QStringLiteral("data"), stopped } });
            logActivity(from->userid, from->nickname, from->avatar, what);
            return;
        }
        startSong(index % static_cast<int>(m_playlist.size()));
        broadcastPlaylist();
        broadcastSongInfo();
        logActivity(from->userid, from->nickname, from->avatar, what);
        return;
    }
    broadcastPlaylist();
    logActivity(from->userid, from->nickname, from->avatar, what);
}

// With the second song playing (index 1), the song at index 4 moves to index 2. A song before the
// current one moves to the current index, which pushes the playing song down by one, hence the
// decrement. With nothing current, the song goes to the front. A song that is itself current stays
// put, but the change is still broadcast and logged. Its name is looked up again afterwards
// because its index has changed.
void Room::moveUp(RoomMember *from, const QString &songhash)
{
    const int index = indexOf(songhash);
    if (index < 0) {
        reply(from, errorAnswer(MoveUp, QStringLiteral("歌曲不在播放列表中")));
        return;
    }
    // "Up" means: plays right after the current song.
    if (m_current < 0) {
        m_playlist.move(index, 0);
    } else if (index > m_current) {
        m_playlist.move(index, m_current + 1);
    } else if (index < m_current) {
        m_playlist.move(index, m_current);
        --m_current;
    }
    broadcastPlaylist();
    logActivity(from->userid, from->nickname, from->avatar,
                QStringLiteral("置顶了") + quoted(m_playlist.at(indexOf(songhash)).songname));
}
