#include "room.h"

#include "roommember.h"
#include "roomserver.h"
#include "together/roomactions.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

using namespace RoomProtocol;

namespace {

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString quoted(const QString &title)
{
    return QStringLiteral("《%1》").arg(title);
}

} // namespace

Room::Room(const QString &id, const QString &creatorKey, int progressIntervalMs, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_creatorKey(creatorKey)
{
    m_songTimer.setSingleShot(true);
    m_songTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_songTimer, &QTimer::timeout, this, &Room::onSongTimer);
    m_progressTimer.setInterval(progressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &Room::broadcastProgress);
}

QJsonObject Room::errorAnswer(int action, const QString &message)
{
    QJsonObject answer { { QStringLiteral("status"), QStringLiteral("error") },
                         { QStringLiteral("message"), message } };
    const bool clientChecksErrors = action != CurrentSong && action != Playlist
        && !(action >= SongChanged && action <= Progress) && action != ChatEcho
        && action != Activity && action >= 0;
    if (clientChecksErrors)
        answer.insert(QStringLiteral("action"), action);
    return answer;
}

RoomMember *Room::holder(const QString &userid) const
{
    for (RoomMember *member : m_members) {
        if (member->userid == userid)
            return member;
    }
    return nullptr;
}

void Room::join(RoomMember *member)
{
    m_members.append(member);
    follow(member);
    sendHistory(member);
    sendMemberList(member);
    logActivity(member, QStringLiteral("加入了房间"));
}

void Room::replace(RoomMember *old, RoomMember *member)
{
    const qsizetype index = m_members.indexOf(old);
    if (index < 0) {
        join(member);
        return;
    }
    m_members[index] = member;
    old->disconnect(this);
    follow(member);
    sendHistory(member);
    sendMemberList(member);
}

void Room::follow(RoomMember *member)
{
    connect(member, &RoomMember::caughtUp, this,
            [this, member] { member->send(playlistMessage(PlaylistChanged)); });
}

void Room::sendHistory(RoomMember *newcomer)
{
    if (m_activity.isEmpty())
        return;
    QJsonArray history;
    for (auto it = m_activity.crbegin(); it != m_activity.crend(); ++it)
        history.append(*it);
    newcomer->send(
        { { QStringLiteral("action"), Activity }, { QStringLiteral("actions"), history } });
}

void Room::sendMemberList(RoomMember *newcomer)
{
    QRandomGenerator *random = QRandomGenerator::system();
    newcomer->rejoinToken = QStringLiteral("%1%2")
                                .arg(random->generate64(), 16, 16, QLatin1Char('0'))
                                .arg(random->generate64(), 16, 16, QLatin1Char('0'));
    const QJsonObject message = clientListMessage(Members);
    QJsonObject answer = message;
    answer.insert(QStringLiteral("rejoin_token"), newcomer->rejoinToken);
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const QList<RoomMember *> members = m_members; // a send may drop a member
    for (RoomMember *member : members) {
        if (member == newcomer)
            member->send(answer);
        else
            member->sendText(text);
    }
}

void Room::leave(RoomMember *member)
{
    if (!m_members.removeOne(member))
        return;
    member->disconnect(this);
    if (m_members.isEmpty()) {
        m_songTimer.stop();
        m_progressTimer.stop();
        return;
    }
    broadcast(clientListMessage(Members));
    logActivity(member, QStringLiteral("离开了房间"));
}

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
    const double actionNumber = actionValue.toDouble(-1);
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

void Room::refuse(RoomMember *member, int action, const QString &message)
{
    if (member->mayReportError())
        member->send(errorAnswer(action, message));
}

void Room::handleRequest(RoomMember *from, int action, const QJsonObject &params)
{
    const QString hash = RoomFields::string(params, QStringLiteral("songhash")).value_or(QString());
    switch (action) {
    case CurrentSong: {
        learnLength(params);
        QJsonObject answer { { QStringLiteral("action"), CurrentSong } };
        if (currentSong())
            answer.insert(QStringLiteral("data"), songInfo());
        from->send(answer);
        return;
    }
    case Playlist:
        from->send(playlistMessage(Playlist));
        return;
    case MemberList:
        from->send(clientListMessage(MemberList));
        return;
    case Next:
        if (m_playlist.isEmpty()) {
            from->send(errorAnswer(action, QStringLiteral("播放列表为空")));
            return;
        }
        startSong(m_current < 0 ? 0 : (m_current + 1) % static_cast<int>(m_playlist.size()));
        broadcastSongInfo();
        logActivity(from, QStringLiteral("切换到了下一首"));
        return;
    case PlayByHash: {
        const int index = indexOf(hash);
        if (index < 0) {
            from->send(errorAnswer(action, QStringLiteral("歌曲不在播放列表中")));
            return;
        }
        startSong(index);
        broadcastSongInfo();
        logActivity(from, QStringLiteral("播放了") + quoted(m_playlist.at(index).songname));
        return;
    }
    case Pause:
    case Resume:
        if (!currentSong()) {
            from->send(errorAnswer(action, QStringLiteral("当前没有正在播放的歌曲")));
            return;
        }
        setPlaying(action == Resume);
        broadcastSongInfo();
        logActivity(from,
                    action == Resume ? QStringLiteral("继续了播放") : QStringLiteral("暂停了播放"));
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
        from->send(errorAnswer(action, QStringLiteral("未知的操作")));
    }
}

void Room::handleChat(RoomMember *from, const QJsonObject &params)
{
    const QString text
        = RoomFields::string(params, QStringLiteral("message")).value_or(QString()).trimmed();
    if (!RoomFields::isCleanText(text, RoomFields::maxChatLength, false)) {
        from->send(errorAnswer(Chat, QStringLiteral("消息内容无效")));
        return;
    }
    const qint64 time = nowSeconds();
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

void Room::addSong(RoomMember *from, const QJsonObject &params)
{
    QString error;
    std::optional<RoomSong> song = RoomSong::fromParams(params, &error);
    if (!song) {
        from->send(errorAnswer(AddSong, error));
        return;
    }
    if (indexOf(song->songhash) >= 0) {
        from->send(errorAnswer(AddSong, QStringLiteral("歌曲已在播放列表中")));
        return;
    }
    song->addedByNickname = from->nickname;
    song->addedByAvatar = from->avatar;
    const qint64 bytes = song->serializedBytes();
    if (m_playlist.size() >= maxSongs || m_playlistBytes + bytes > maxPlaylistBytes) {
        from->send(errorAnswer(AddSong, QStringLiteral("播放列表已满")));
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
    logActivity(from, QStringLiteral("添加了") + quoted(song->songname));
}

void Room::removeSong(RoomMember *from, const QString &songhash)
{
    const int index = indexOf(songhash);
    if (index < 0) {
        from->send(errorAnswer(RemoveSong, QStringLiteral("歌曲不在播放列表中")));
        return;
    }
    const RoomSong removed = m_playlist.takeAt(index);
    m_playlistBytes -= removed.serializedBytes();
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
            logActivity(from, QStringLiteral("移除了") + quoted(removed.songname));
            return;
        }
        startSong(index % static_cast<int>(m_playlist.size()));
        broadcastPlaylist();
        broadcastSongInfo();
        logActivity(from, QStringLiteral("移除了") + quoted(removed.songname));
        return;
    }
    broadcastPlaylist();
    logActivity(from, QStringLiteral("移除了") + quoted(removed.songname));
}

void Room::moveUp(RoomMember *from, const QString &songhash)
{
    const int index = indexOf(songhash);
    if (index < 0) {
        from->send(errorAnswer(MoveUp, QStringLiteral("歌曲不在播放列表中")));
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
    logActivity(from, QStringLiteral("置顶了") + quoted(m_playlist.at(indexOf(songhash)).songname));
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
    if (m_current < 0 || m_current >= m_playlist.size())
        return nullptr;
    return &m_playlist.at(m_current);
}

qint64 Room::lengthMs(const RoomSong &song) const
{
    return song.durationMs > 0 ? song.durationMs : unknownLengthMs;
}

qint64 Room::positionMs() const
{
    const RoomSong *song = currentSong();
    if (!song)
        return 0;
    const qint64 position = m_basePositionMs + (m_playing ? m_clock.elapsed() : 0);
    return qMin(position, lengthMs(*song));
}

double Room::playedPercent() const
{
    // Members would seek to a fraction of a length nobody knows yet.
    const RoomSong *song = currentSong();
    if (!song || song->durationMs <= 0)
        return 0.0;
    return static_cast<double>(positionMs()) / static_cast<double>(song->durationMs);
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
    for (const RoomMember *member : m_members)
        list.append(member->clientListItem());
    return { { QStringLiteral("action"), action }, { QStringLiteral("client_list"), list } };
}

void Room::startSong(int index)
{
    m_current = index;
    m_basePositionMs = 0;
    m_playing = true;
    m_clock.start();
    scheduleTimers();
}

void Room::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    if (playing) {
        m_clock.start();
    } else {
        m_basePositionMs = positionMs();
    }
    m_playing = playing;
    scheduleTimers();
}

void Room::scheduleTimers()
{
    const RoomSong *song = currentSong();
    if (!song || !m_playing) {
        m_songTimer.stop();
        m_progressTimer.stop();
        return;
    }
    const qint64 remaining = qMax<qint64>(0, lengthMs(*song) - positionMs());
    m_songTimer.start(static_cast<int>(qMin<qint64>(remaining, 24 * 3600 * 1000)));
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
}

void Room::onSongTimer()
{
    const RoomSong *song = currentSong();
    if (!song || !m_playing)
        return;
    if (positionMs() < lengthMs(*song)) {
        scheduleTimers();
        return;
    }
    startSong((m_current + 1) % static_cast<int>(m_playlist.size()));
    broadcastSongInfo();
}

void Room::broadcastProgress()
{
    const RoomSong *song = currentSong();
    if (!song || !m_playing || song->durationMs <= 0)
        return;
    broadcast({ { QStringLiteral("action"), Progress },
                { QStringLiteral("data"),
                  QJsonObject { { QStringLiteral("songhash"), song->songhash },
                                { QStringLiteral("played_percent"), playedPercent() },
                                { QStringLiteral("is_playing"), 1 } } } });
}

void Room::broadcast(const QJsonObject &message)
{
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const QList<RoomMember *> members = m_members; // a send may close a member
    for (RoomMember *member : members)
        member->sendText(text);
}

void Room::broadcastSongInfo()
{
    if (currentSong())
        broadcast(
            { { QStringLiteral("action"), SongChanged }, { QStringLiteral("data"), songInfo() } });
}

void Room::broadcastPlaylist()
{
    // A burst of changes would otherwise pile up whole queues for a slow reader.
    const QJsonObject message = playlistMessage(PlaylistChanged);
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const QList<RoomMember *> members = m_members;
    for (RoomMember *member : members) {
        if (member->isBehind())
            member->skipQueue();
        else
            member->sendText(text);
    }
}

void Room::logActivity(RoomMember *who, const QString &message)
{
    const QJsonObject entry { { QStringLiteral("msg_type"), QStringLiteral("action") },
                              { QStringLiteral("userid"), who->userid },
                              { QStringLiteral("nickname"), who->nickname },
                              { QStringLiteral("avatar_url"), who->avatar },
                              { QStringLiteral("message"), message },
                              { QStringLiteral("time"), nowSeconds() } };
    m_activity.append(entry);
    while (m_activity.size() > maxActivity)
        m_activity.removeFirst();
    broadcast({ { QStringLiteral("action"), Activity },
                { QStringLiteral("actions"), QJsonArray { entry } } });
}

int Room::indexOf(const QString &songhash) const
{
    if (songhash.isEmpty())
        return -1;
    for (int i = 0; i < m_playlist.size(); ++i) {
        if (m_playlist.at(i).songhash == songhash)
            return i;
    }
    return -1;
}
