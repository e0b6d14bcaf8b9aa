/*
 * Drives a hiredis asynchronous connection from the Qt event loop. connectNow creates the context
 * and installs the static hooks, which find this object again through the context's two data
 * pointers. hiredis then asks addRead and addWrite to watch its socket, and QSocketNotifiers on
 * that socket call back into hiredis when it is ready. Every failure, whether at creation, in the
 * connect callback or on disconnect, goes through lost(), which grows a back-off and arms the
 * single-shot retry timer that calls connectNow again. Each command's Reply is heap-allocated in
 * command() and freed in onReply; pub/sub replies are decoded in onPubSub into signals.
 */
#include "redisclient.h"

#include "roomserver.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>
#include <QSocketNotifier>
#include <sys/ioctl.h>
#include <vector>

namespace {
// Back-off between reconnect attempts: 250, 500, 1000, 2000, 4000 ms, then 8000 ms for every later
// attempt.
constexpr int firstBackoffMs = 250;
constexpr int lastBackoffMs = 8000;
} // namespace

RedisClient::RedisClient(const QString &host, int port, int database, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_port(port)
    , m_database(database)
{
    // One attempt per arming: lost() starts it, and a successful connect leaves it idle.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &RedisClient::connectNow);
}

RedisClient::~RedisClient()
{
    // Clearing data first makes onConnect, onDisconnect and onReply, which hiredis may still call
    // while freeing, return early instead of touching this object.
    if (m_context) {
        redisAsyncContext *context = m_context;
        m_context = nullptr;
        context->data = nullptr;
        redisAsyncFree(context);
    }
    // cleanup, run by hiredis while freeing, may already have nulled these and handed them to
    // deleteLater.
    delete m_read;
    delete m_write;
}

void RedisClient::start()
{
    connectNow();
}

void RedisClient::connectNow()
{
    // Only one context at a time, so a retry that fires while a context exists does nothing.
    if (m_context)
        return;
    redisAsyncContext *context = redisAsyncConnect(m_host.toUtf8().constData(), m_port);
    // A context that cannot even be created takes the same retry path as a lost connection.
    if (!context || context->err) {
        if (context)
            redisAsyncFree(context);
        lost("cannot connect");
        return;
    }
    m_context = context;
    // data is what the reply and connect callbacks read, ev.data what the socket hooks read; the
    // destructor clears only data.
    context->data = this;
    context->ev.data = this;
    context->ev.addRead = &RedisClient::addRead;
    context->ev.delRead = &RedisClient::delRead;
    context->ev.addWrite = &RedisClient::addWrite;
    context->ev.delWrite = &RedisClient::delWrite;
    context->ev.cleanup = &RedisClient::cleanup;
    redisAsyncSetConnectCallback(context, &RedisClient::onConnect);
    redisAsyncSetDisconnectCallback(context, &RedisClient::onDisconnect);
    // Queued before the connection completes and sent first, so it precedes every later command;
    // connectNow runs again on each reconnect, so it is repeated every time. Its reply is ignored.
    if (m_database > 0)
        command({ "SELECT", QByteArray::number(m_database) });
}

void RedisClient::lost(const char *why)
{
    const bool was = m_connected;
    m_connected = false;
    // For example, 0 becomes 250, then 500 and so on up to 8000; onConnect sets it back to 0.
    m_backoffMs = m_backoffMs == 0 ? firstBackoffMs : qMin(m_backoffMs * 2, lastBackoffMs);
    // Only a connection that was up is reported, so a run of failed attempts logs and signals
    // nothing.
    if (was) {
        qCWarning(lcRoomServer) << "Redis connection lost:" << why;
        emit connectedChanged(false);
    }
    // An armed timer keeps its schedule; a second loss before it fires does not push it back.
    if (!m_retry.isActive())
        m_retry.start(m_backoffMs);
}

void RedisClient::onConnect(const redisAsyncContext *context, int status)
{
    auto *self = static_cast<RedisClient *>(context->data);
    // Null when the destructor is freeing the context.
    if (!self)
        return;
    if (status != REDIS_OK) {
        // hiredis frees the context after this callback.
        self->m_context = nullptr;
        self->lost(context->errstr);
        return;
    }
    self->m_connected = true;
    self->m_backoffMs = 0;
    qCInfo(lcRoomServer) << "connected to Redis at" << self->m_host << self->m_port;
    emit self->connectedChanged(true);
}

void RedisClient::onDisconnect(const redisAsyncContext *context, int)
{
    auto *self = static_cast<RedisClient *>(context->data);
    if (!self)
        return;
    self->m_context = nullptr;
    // An empty error string is reported as "closed".
    self->lost(context->errstr[0] ? context->errstr : "closed");
}

void RedisClient::send(const QList<QByteArray> &arguments,
                       void (*callback)(redisAsyncContext *, void *, void *), void *data)
{
    // The pointers point into the caller's byte arrays; hiredis formats the command into its own
    // buffer before returning.
    std::vector<const char *> argv;
    std::vector<size_t> lengths;
    for (const QByteArray &argument : arguments) {
        argv.push_back(argument.constData());
        lengths.push_back(static_cast<size_t>(argument.size()));
    }
    // Without a context, or when hiredis refuses the command, the callback runs at once with a
    // null context and null reply. The Reply thus sees nullptr, and onReply still frees its
    // allocation.
    if (!m_context
        || redisAsyncCommandArgv(m_context, callback, data, static_cast<int>(argv.size()),
                                 argv.data(), lengths.data())
            != REDIS_OK) {
        callback(nullptr, nullptr, data);
    }
}

void RedisClient::command(const QList<QByteArray> &arguments, Reply reply)
{
    // The Reply moves to the heap and is owned by hiredis until onReply takes it back.
    send(arguments, &RedisClient::onReply, new Reply(std::move(reply)));
}

void RedisClient::onReply(redisAsyncContext *context, void *reply, void *data)
{
    // Taken back on every path, including the early return below.
    std::unique_ptr<Reply> callback(static_cast<Reply *>(data));
    // A client being destroyed drops what is still under way, unanswered.
    if (context && !context->data)
        return;
    // command()'s default empty Reply is skipped.
    if (*callback)
        (*callback)(static_cast<const redisReply *>(reply));
}

void RedisClient::subscribe(const QByteArray &channel)
{
    send({ "SUBSCRIBE", channel }, &RedisClient::onPubSub, this);
}

void RedisClient::unsubscribe(const QByteArray &channel)
{
    send({ "UNSUBSCRIBE", channel }, &RedisClient::onPubSub, this);
}

void RedisClient::onPubSub(redisAsyncContext *, void *reply, void *data)
{
    const auto *r = static_cast<const redisReply *>(reply);
    // A null reply, a non-array reply and replies of fewer than three elements are ignored.
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements < 3)
        return;
    auto *self = static_cast<RedisClient *>(data);
    const QByteArray kind(r->element[0]->str, static_cast<qsizetype>(r->element[0]->len));
    const QByteArray channel(r->element[1]->str, static_cast<qsizetype>(r->element[1]->len));
    // A "message" carries channel and payload; a "subscribe" confirmation emits subscribed. Other
    // kinds, such as unsubscribe confirmations, are dropped.
    if (kind == "message" && r->element[2]->type == REDIS_REPLY_STRING) {
        emit self->messageReceived(
            channel, QByteArray(r->element[2]->str, static_cast<qsizetype>(r->element[2]->len)));
    } else if (kind == "subscribe") {
        emit self->subscribed(channel);
    }
}

// The event hooks hiredis calls to watch its socket.
void RedisClient::addRead(void *data)
{
    auto *self = static_cast<RedisClient *>(data);
    // Created once on the context's socket, then only enabled and disabled; cleanup nulls it so
    // the next context gets a fresh one on its new socket.
    if (!self->m_read) {
        self->m_read = new QSocketNotifier(self->m_context->c.fd, QSocketNotifier::Read);
        connect(self->m_read, &QSocketNotifier::activated, self, [self] {
            // hiredis reads 16 KiB a call: a busy channel must be drained now,
            // not one piece per turn of an event loop that serves every member.
            int waiting = 0;
            // The loop stops when reading dropped the context (a disconnect) or when FIONREAD
            // reports no bytes left on the socket.
            do {
                if (!self->m_context)
                    return;
                redisAsyncHandleRead(self->m_context);
            } while (self->m_context && ::ioctl(self->m_context->c.fd, FIONREAD, &waiting) == 0
                     && waiting > 0);
        });
    }
    self->m_read->setEnabled(true);
}

void RedisClient::delRead(void *data)
{
    auto *self = static_cast<RedisClient *>(data);
    if (self->m_read)
        self->m_read->setEnabled(false);
}

void RedisClient::addWrite(void *data)
{
    auto *self = static_cast<RedisClient *>(data);
    // hiredis enables this while it has output buffered and disables it once flushed.
    if (!self->m_write) {
        self->m_write = new QSocketNotifier(self->m_context->c.fd, QSocketNotifier::Write);
        connect(self->m_write, &QSocketNotifier::activated, self, [self] {
            if (self->m_context)
                redisAsyncHandleWrite(self->m_context);
        });
    }
    self->m_write->setEnabled(true);
}

void RedisClient::delWrite(void *data)
{
    auto *self = static_cast<RedisClient *>(data);
    if (self->m_write)
        self->m_write->setEnabled(false);
}

void RedisClient::cleanup(void *data)
{
    // Called from inside a notifier's own signal: delete later.
    auto *self = static_cast<RedisClient *>(data);
    // Also runs when hiredis frees the context after a disconnect, so both pointers are null
    // before the next connectNow.
    for (QSocketNotifier **notifier : { &self->m_read, &self->m_write }) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
}
