/*
 * Keeps the room timeline as QVariantMaps, oldest first, fed by own lines sent through m_send,
 * server chat pushes and merged room-action batches. An own line starts local and "sending" with a
 * fresh id and a single-shot timer; a matching server echo among the last few entries confirms it,
 * otherwise the timer marks it failed and retryMessage may resend it. Merging skips entries
 * already present, and appends are bounded.
 */
#include "chattimeline.h"

#include <QDateTime>
#include <QTimer>

namespace {

const QString kType = QStringLiteral("type");
const QString kChat = QStringLiteral("chat");
const QString kLocal = QStringLiteral("_local");
const QString kStatus = QStringLiteral("status");
const QString kMsgId = QStringLiteral("_msgId");
const QString kUserid = QStringLiteral("userid");
const QString kNickname = QStringLiteral("nickname");
const QString kAvatarUrl = QStringLiteral("avatarUrl");
const QString kMessage = QStringLiteral("message");
const QString kTime = QStringLiteral("time");

// Numeric QVariant types, so sameValue can compare an integer and a double holding the same
// number.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Numbers numerically, everything else by value; a missing key equals only a missing key.
bool sameValue(const QVariantMap &a, const QVariantMap &b, const QString &key)
{
    const bool inA = a.contains(key);
    const bool inB = b.contains(key);
    if (!inA || !inB)
        return inA == inB;
    const QVariant &x = a.value(key);
    const QVariant &y = b.value(key);
    // E.g. a time kept as a qlonglong and the same time read from JSON as a double count as equal.
    if (isNumber(x) && isNumber(y))
        return x.toDouble() == y.toDouble();
    return x == y;
}

// Whole seconds of a "time" member; 0 when it is no number a time can be.
qlonglong secondsOf(const QJsonValue &value)
{
    // A missing or non-numeric member reads as 0.0; the cast truncates toward zero, so 12.9
    // becomes 12, and 1e19 gives 0.
    const double seconds = value.toDouble();
    // 2^63: the first value a qlonglong cannot hold.
    constexpr double limit = 9223372036854775808.0;
    return seconds > -limit && seconds < limit ? static_cast<qlonglong>(seconds) : 0;
}

} // namespace

ChatTimeline::ChatTimeline(std::function<void(const QString &)> send, QObject *parent)
    : QObject(parent)
    , m_send(std::move(send))
{
}

void ChatTimeline::sendChatMessage(const QString &message, const Author &author)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    // Ids start at 1 and only grow, so each own line has its own id for timers and retries.
    const int id = ++m_lastMsgId;
    QVariantMap entry;
    entry.insert(kType, kChat);
    entry.insert(kUserid, author.userid);
    entry.insert(kNickname, author.nickname);
    entry.insert(kAvatarUrl, author.avatarUrl);
    entry.insert(kMessage, text);
    entry.insert(kTime, QDateTime::currentSecsSinceEpoch());
    entry.insert(kLocal, true);
    entry.insert(kStatus, QStringLiteral("sending"));
    entry.insert(kMsgId, id);
    appendBounded(entry);
    emit messagesUpdated();
    // The timer runs before the text is handed to m_send; unless handleChatMessage confirms the
    // line within sendTimeoutMs, markMessageFailed turns it failed.
    startSendTimer(id);
    m_send(text);
}

void ChatTimeline::retryMessage(int msgId)
{
    for (int i = 0; i < m_messages.size(); ++i) {
        QVariantMap entry = m_messages.at(i).toMap();
        // Only a failed line with this id is resent; an unknown id or a line still sending or
        // already sent changes nothing.
        if (entry.value(kMsgId).toInt() != msgId
            || entry.value(kStatus).toString() != QLatin1String("failed"))
            continue;
        const QString text = entry.value(kMessage).toString();
        if (text.isEmpty())
            return;
        entry.insert(kStatus, QStringLiteral("sending"));
        m_messages[i] = entry;
        emit messagesUpdated();
        startSendTimer(msgId);
        m_send(text);
        return;
    }
}

void ChatTimeline::markMessageFailed(int msgId)
{
    for (int i = 0; i < m_messages.size(); ++i) {
        QVariantMap entry = m_messages.at(i).toMap();
        if (entry.contains(kMsgId) && entry.value(kMsgId).toInt() == msgId
            && entry.value(kStatus).toString() == QLatin1String("sending")) {
            entry.insert(kStatus, QStringLiteral("failed"));
            m_messages[i] = entry;
            emit messagesUpdated();
            break;
        }
    }
    // The timer is dropped even when no line was sending, as after a confirmation; deleteLater
    // because this may run from that timer's own timeout.
    if (QTimer *timer = m_pendingMessageTimers.take(msgId))
        timer->deleteLater();
}

void ChatTimeline::handleChatMessage(const QJsonObject &data)
{
    const QString userid = data.value(kUserid).toString();
    const QString message = data.value(kMessage).toString();
    const QString nickname = data.value(kNickname).toString();
    const QString avatar = data.value(QLatin1String("avatar_url")).toString();
    const qlonglong time = secondsOf(data.value(kTime));

    bool confirmed = false;
    const int count = static_cast<int>(m_messages.size());
    // Only the last confirmWindow entries are searched, newest first; with 12 entries that is
    // indexes 11 down to 7. The first local line from the same user with the same text is the one
    // confirmed.
    for (int i = count - 1; i >= qMax(count - confirmWindow, 0); --i) {
        QVariantMap entry = m_messages.at(i).toMap();
        if (entry.value(kType).toString() != kChat || !entry.value(kLocal).toBool()
            || entry.value(kUserid).toString() != userid
            || entry.value(kMessage).toString() != message)
            continue;
        const int id = entry.value(kMsgId).toInt();
        entry.insert(kLocal, false);
        entry.insert(kStatus, QStringLiteral("sent"));
        entry.insert(kNickname, nickname);
        entry.insert(kAvatarUrl, avatar);
        entry.insert(kTime, time);
        m_messages[i] = entry;
        if (QTimer *timer = m_pendingMessageTimers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
        emit messageConfirmed(id);
        confirmed = true;
        break;
    }
    // An unmatched message, from another member or matching no own line in the window, is appended
    // as a new line.
    if (!confirmed) {
        QVariantMap entry;
        entry.insert(kType, kChat);
        entry.insert(kUserid, userid);
        entry.insert(kNickname, nickname);
        entry.insert(kAvatarUrl, avatar);
        entry.insert(kMessage, message);
        entry.insert(kTime, time);
        appendBounded(entry);
        emit messagesUpdated();
    }
    emit chatMessageReceived(userid, nickname, avatar, message, time);
}

void ChatTimeline::mergeRoomActions(const QJsonArray &actions)
{
    bool changed = false;
    // Walked from the array's end, so its last element is appended first.
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QVariantMap m = actions.at(i).toObject().toVariantMap();
        if (m.value(QStringLiteral("msg_type")).toString() == kChat) {
            m.insert(kType, kChat);
            m.insert(kAvatarUrl, m.value(QStringLiteral("avatar_url")));
            m.insert(kStatus, QStringLiteral("sent"));
        } else {
            m.insert(kType, QStringLiteral("action"));
        }
        bool duplicate = false;
        const int count = static_cast<int>(m_messages.size());
        // count is taken anew for each action, so the window of the last duplicateWindow entries
        // also covers actions appended earlier in this call; equal time, userid and message mark a
        // duplicate.
        for (int j = count - 1; j >= qMax(count - duplicateWindow, 0) && !duplicate; --j) {
            const QVariantMap existing = m_messages.at(j).toMap();
            duplicate = sameValue(existing, m, kTime) && sameValue(existing, m, kUserid)
                && sameValue(existing, m, kMessage);
        }
        if (duplicate)
            continue;
        m_messages.append(m);
        changed = true;
    }
    if (!changed)
        return;
    // Keeps the newest mergeCap entries: with 230 entries, mid(30) drops the oldest 30.
    if (m_messages.size() > mergeCap)
        m_messages = m_messages.mid(m_messages.size() - mergeCap);
    emit messagesUpdated();
}

void ChatTimeline::setReconnecting(bool reconnecting)
{
    const QString kNotice = QStringLiteral("_notice");
    const qsizetype before = m_messages.size();
    // Every notice line is removed first, so repeated calls with true leave one, at the end with a
    // fresh time.
    m_messages.removeIf(
        [&kNotice](const QVariant &entry) { return entry.toMap().contains(kNotice); });
    if (reconnecting) {
        QVariantMap entry;
        entry.insert(kType, QStringLiteral("action"));
        entry.insert(kNotice, QStringLiteral("reconnecting"));
        entry.insert(kMessage, tr("重新连接中…"));
        entry.insert(kTime, QDateTime::currentSecsSinceEpoch());
        appendBounded(entry);
    }
    if (reconnecting || m_messages.size() != before)
        emit messagesUpdated();
}

void ChatTimeline::clear()
{
    // Send timers stay; one firing later finds no line to mark and only removes itself.
    m_messages.clear();
    emit messagesUpdated();
}

void ChatTimeline::dropPendingTimers()
{
    for (QTimer *timer : std::as_const(m_pendingMessageTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_pendingMessageTimers.clear();
}

void ChatTimeline::startSendTimer(int msgId)
{
    // A retry replaces the earlier timer for the same id, so only one timeout is pending per line.
    if (QTimer *previous = m_pendingMessageTimers.take(msgId)) {
        previous->stop();
        previous->deleteLater();
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, msgId] { markMessageFailed(msgId); });
    m_pendingMessageTimers.insert(msgId, timer);
    timer->start(sendTimeoutMs);
}

void ChatTimeline::appendBounded(const QVariantMap &entry)
{
    m_messages.append(entry);
    // Dropping the single oldest entry is enough because each call adds exactly one.
    if (m_messages.size() > hardCap)
        m_messages.removeFirst();
}
