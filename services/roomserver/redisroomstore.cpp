/*
 * Keeps a cluster's rooms in Redis over two RedisClient connections: one for commands and one that
 * only subscribes, as Redis limits a subscribed connection to pub/sub commands. A room's state is
 * changed only through the commit script, which checks the expected version, writes state and
 * summary, and publishes the envelope in one atomic step; followers get "version\nenvelope"
 * messages, which onMessage turns into envelopeReceived. follow subscribes first and reads the
 * state only once the subscription is confirmed, so every commit either shows up in the read or
 * arrives as a broadcast. Each node announces itself with an expiring key that a timer renews, and
 * a per-room lease names the node doing timed work.
 */
#include "redisroomstore.h"

#include "roomserver.h"

#include <hiredis/hiredis.h>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// Compare-and-set of a room's state, its summary and its broadcast in one step.
// KEYS: room, summaries. ARGV: version, state, summary, envelope, ttl, room id, channel.
const QByteArray commitScript = R"lua(
local v = tonumber(redis.call('HGET', KEYS[1], 'v') or '0')
if v ~= tonumber(ARGV[1]) then
  return {0, v, redis.call('HGET', KEYS[1], 's') or ''}
end
v = v + 1
if ARGV[2] == '' then
  redis.call('DEL', KEYS[1])
  redis.call('HDEL', KEYS[2], ARGV[6])
else
  redis.call('HSET', KEYS[1], 'v', v, 's', ARGV[2])
  redis.call('PEXPIRE', KEYS[1], ARGV[5])
  redis.call('HSET', KEYS[2], ARGV[6], ARGV[3])
end
redis.call('PUBLISH', ARGV[7], v .. '\n' .. ARGV[4])
return {1, v}
)lua";

// KEYS: lease, room. ARGV: node, lease ms, room ttl.
const QByteArray leaseScript = R"lua(
local holder = redis.call('GET', KEYS[1])
if holder and holder ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
redis.call('PEXPIRE', KEYS[2], ARGV[3])
return 1
)lua";

// Deletes the lease only while this node (ARGV[1]) still holds it, so a lease another node took
// after it expired stays; always returns 0.
const QByteArray releaseScript = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 0
)lua";

// Summaries of rooms whose state expired (every node holding them died) go too.
// KEYS: summaries. ARGV: room key prefix.
const QByteArray listScript = R"lua(
local all = redis.call('HGETALL', KEYS[1])
local out = {}
for i = 1, #all, 2 do
  if redis.call('EXISTS', ARGV[1] .. all[i]) == 1 then
    out[#out + 1] = all[i + 1]
  else
    redis.call('HDEL', KEYS[1], all[i])
  end
end
return out
)lua";

// A room nobody keeps alive (every node holding it died) is gone after this.
constexpr int roomTtlMs = 60000;

// Any non-string reply, including nil for a missing field, gives an empty array, so a missing room
// reads as version 0 with empty state.
QByteArray text(const redisReply *reply)
{
    return reply && reply->type == REDIS_REPLY_STRING
        ? QByteArray(reply->str, static_cast<qsizetype>(reply->len))
        : QByteArray();
}

} // namespace

RedisRoomStore *RedisRoomStore::create(const QUrl &url, int leaseMs, QObject *parent)
{
    if (!url.isValid() || url.scheme() != QLatin1String("redis") || url.host().isEmpty())
        return nullptr;
    int database = 0;
    // mid(1) drops the path's leading slash.
    const QString path = url.path().mid(1);
    if (!path.isEmpty()) {
        bool ok = false;
        database = path.toInt(&ok);
        if (!ok || database < 0)
            return nullptr;
    }
    return new RedisRoomStore(url.host(), url.port(6379), database, leaseMs, parent);
}

RedisRoomStore::RedisRoomStore(const QString &host, int port, int database, int leaseMs,
                               QObject *parent)
    : QObject(parent)
    , m_commands(host, port, database)
    , m_events(host, port, database)
    , m_nodeId(QString::number(QRandomGenerator::system()->generate64(), 36))
    , m_leaseMs(leaseMs)
    // Channels are shared by every database of a server.
    , m_channelPrefix("mirelo:" + QByteArray::number(database) + ":room:")
{
    connect(&m_commands, &RedisClient::connectedChanged, this, &RedisRoomStore::onConnection);
    connect(&m_events, &RedisClient::connectedChanged, this, &RedisRoomStore::onConnection);
    connect(&m_events, &RedisClient::subscribed, this, &RedisRoomStore::onSubscribed);
    connect(&m_events, &RedisClient::messageReceived, this, &RedisRoomStore::onMessage);
    // The node key lives three lease lengths and is renewed every third of one, so several
    // renewals may be missed. For example, a 3000 ms lease gives a renewal every 1000 ms and a key
    // that lives 9000 ms.
    m_announce.setInterval(qMax(100, leaseMs / 3));
    connect(&m_announce, &QTimer::timeout, this, &RedisRoomStore::announce);
    m_commands.start();
    m_events.start();
    m_announce.start();
}

QByteArray RedisRoomStore::key(const char *kind, const QString &id) const
{
    return QByteArray("mirelo:") + kind + ':' + id.toUtf8();
}

QByteArray RedisRoomStore::channel(const QString &roomId) const
{
    return m_channelPrefix + roomId.toUtf8();
}

// Available only while both connections are up; nothing is done unless that changes.
void RedisRoomStore::onConnection()
{
    const bool available = isAvailable();
    if (available == m_available)
        return;
    m_available = available;
    if (available) {
        // A fresh subscriber connection follows nothing yet.
        for (auto it = m_followed.cbegin(); it != m_followed.cend(); ++it)
            m_events.subscribe(it.key());
        // Announces at once rather than waiting for the timer's next tick.
        announce();
    }
    emit availableChanged(available);
}

void RedisRoomStore::announce()
{
    // Skipped while disconnected; onConnection announces again once both connections are up.
    if (m_commands.isConnected())
        m_commands.command(
            { "SET", key("node", m_nodeId), "1", "PX", QByteArray::number(m_leaseMs * 3) });
}

// A room already subscribed and confirmed (no waiters left) is read at once. Otherwise the
// callback waits, and only the first waiter sends SUBSCRIBE; onSubscribed loads them all.
void RedisRoomStore::follow(const QString &roomId, Loaded loaded)
{
    const QByteArray name = channel(roomId);
    if (m_followed.contains(name) && !m_waiting.contains(roomId)) {
        load(roomId, std::move(loaded));
        return;
    }
    const bool first = !m_waiting.contains(roomId);
    m_waiting[roomId].append(std::move(loaded));
    m_followed.insert(name, roomId);
    if (first)
        m_events.subscribe(name);
    // Without the subscriber connection the waiters are answered at once with an unreached
    // Snapshot. The channel stays in m_followed, so onConnection subscribes it again later.
    if (!m_events.isConnected()) {
        const QList<Loaded> waiting = m_waiting.take(roomId);
        for (const Loaded &callback : waiting)
            callback(Snapshot());
    }
}

void RedisRoomStore::unfollow(const QString &roomId)
{
    // Waiters still pending are dropped without being called.
    const QByteArray name = channel(roomId);
    m_followed.remove(name);
    m_waiting.remove(roomId);
    m_events.unsubscribe(name);
}

// From this confirmation on, every commit is either broadcast to us or already visible to the read
// that follows.
void RedisRoomStore::onSubscribed(const QByteArray &name)
{
    const QString roomId = m_followed.value(name);
    const QList<Loaded> waiting = m_waiting.take(roomId);
    for (const Loaded &callback : waiting)
        load(roomId, callback);
}

void RedisRoomStore::load(const QString &roomId, Loaded loaded)
{
    // HMGET answers with two elements even for a missing key (both nil), which yields reached with
    // version 0 and empty state; only a failed request leaves reached false.
    m_commands.command({ "HMGET", key("room", roomId), "v", "s" },
                       [loaded](const redisReply *reply) {
                           Snapshot snapshot;
                           if (reply && reply->type == REDIS_REPLY_ARRAY && reply->elements == 2) {
                               snapshot.reached = true;
                               snapshot.version = text(reply->element[0]).toLongLong();
                               snapshot.state = text(reply->element[1]);
                           }
                           loaded(snapshot);
                       });
}

void RedisRoomStore::onMessage(const QByteArray &name, const QByteArray &payload)
{
    // Messages on unfollowed channels, or without the newline separating version and envelope, are
    // dropped.
    const QString roomId = m_followed.value(name);
    const qsizetype newline = payload.indexOf('\n');
    if (roomId.isEmpty() || newline < 0)
        return;
    emit envelopeReceived(roomId, payload.left(newline).toLongLong(), payload.mid(newline + 1));
}

void RedisRoomStore::commit(const QString &roomId, qint64 version, const QByteArray &state,
                            const QByteArray &summary, const QByteArray &envelope, Committed done)
{
    // Argument order matches the script's KEYS and ARGV. For example, with stored version 4, a
    // commit at version 4 stores and publishes version 5 and returns {1, 5}; a commit at version 3
    // changes nothing and returns {0, 4, current state}. An empty state deletes the room key and
    // its summary instead.
    m_commands.command({ "EVAL", commitScript, "2", key("room", roomId), "mirelo:rooms",
                         QByteArray::number(version), state, summary, envelope,
                         QByteArray::number(roomTtlMs), roomId.toUtf8(), channel(roomId) },
                       [done](const redisReply *reply) {
                           Snapshot current;
                           // An error reply or a lost connection answers not committed, with
                           // reached false.
                           if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 2) {
                               done(false, current);
                               return;
                           }
                           current.reached = true;
                           current.version = reply->element[1]->integer;
                           // Only the conflict answer carries the current state.
                           if (reply->elements > 2)
                               current.state = text(reply->element[2]);
                           done(reply->element[0]->integer == 1, current);
                       });
}

void RedisRoomStore::publish(const QString &roomId, const QByteArray &envelope)
{
    // Version 0 marks a broadcast that stores nothing, so nothing newer can be taken from it.
    m_commands.command({ "PUBLISH", channel(roomId), "0\n" + envelope });
}

void RedisRoomStore::holdLease(const QString &roomId, std::function<void(bool)> done)
{
    // The script takes the lease when it is free or already this node's, for one lease length, and
    // extends the room key to 60 s; while another node holds it, it returns 0. A room whose lease
    // holders all stop renewing thus expires after roomTtlMs.
    m_commands.command({ "EVAL", leaseScript, "2", key("lease", roomId), key("room", roomId),
                         m_nodeId.toUtf8(), QByteArray::number(m_leaseMs),
                         QByteArray::number(roomTtlMs) },
                       [done](const redisReply *reply) {
                           done(reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 1);
                       });
}

void RedisRoomStore::releaseLease(const QString &roomId, std::function<void()> done)
{
    m_commands.command({ "EVAL", releaseScript, "1", key("lease", roomId), m_nodeId.toUtf8() },
                       [done](const redisReply *) {
                           // done is optional here.
                           if (done)
                               done();
                       });
}

void RedisRoomStore::retire(std::function<void()> done)
{
    // Deleting the key makes liveNodes report this node at once, instead of after the key expires.
    m_announce.stop();
    m_commands.command({ "DEL", key("node", m_nodeId) }, [done](const redisReply *) { done(); });
}

void RedisRoomStore::liveNodes(const QStringList &nodes,
                               std::function<void(const QSet<QString> &)> done)
{
    QList<QByteArray> arguments { "MGET" };
    for (const QString &node : nodes)
        arguments.append(key("node", node));
    // MGET answers in the order of its keys, so element i belongs to nodes[i]; nil means the key
    // expired or was deleted.
    m_commands.command(arguments, [nodes, done](const redisReply *reply) {
        QSet<QString> live;
        if (!reply || reply->type != REDIS_REPLY_ARRAY)
            return; // unknown: nobody is taken for dead
        for (size_t i = 0; i < reply->elements && i < static_cast<size_t>(nodes.size()); ++i) {
            if (reply->element[i]->type != REDIS_REPLY_NIL)
                live.insert(nodes.at(static_cast<qsizetype>(i)));
        }
        done(live);
    });
}

void RedisRoomStore::listRooms(std::function<void(const QList<QJsonObject> &)> done)
{
    // key("room", QString()) is the bare room key prefix, to which the script appends each
    // summary's room id. Summaries of missing rooms are deleted in the same step, and entries that
    // do not parse come back as empty objects.
    m_commands.command({ "EVAL", listScript, "1", "mirelo:rooms", key("room", QString()) },
                       [done](const redisReply *reply) {
                           QList<QJsonObject> rooms;
                           if (reply && reply->type == REDIS_REPLY_ARRAY) {
                               for (size_t i = 0; i < reply->elements; ++i)
                                   rooms.append(
                                       QJsonDocument::fromJson(text(reply->element[i])).object());
                           }
                           done(rooms);
                       });
}
