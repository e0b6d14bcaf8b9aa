#pragma once

#include <functional>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QVariantList>

class QTimer;

// The room page's timeline: own chat lines with their send state, other
// members' lines and the room's activity entries, oldest first.
class ChatTimeline : public QObject
{
    Q_OBJECT

public:
    static constexpr int confirmWindow = 5;
    static constexpr int duplicateWindow = 30;
    static constexpr int mergeCap = 200;
    // Chat lines alone never cut the list; this only bounds a flood.
    static constexpr int hardCap = 1000;
    static constexpr int sendTimeoutMs = 10000;

    struct Author
    {
        QString userid;
        QString nickname;
        QString avatarUrl;
    };

    // `send` puts one chat text on the wire (dropped when not connected).
    explicit ChatTimeline(std::function<void(const QString &text)> send, QObject *parent = nullptr);

    QVariantList messages() const { return m_messages; }

    void sendChatMessage(const QString &message, const Author &author);
    void retryMessage(int msgId);
    void handleChatMessage(const QJsonObject &data);
    void mergeRoomActions(const QJsonArray &actions);
    void markMessageFailed(int msgId);
    // The "重新连接中…" line at the end of the timeline while the client rejoins.
    void setReconnecting(bool reconnecting);

    // Both disconnection paths empty the list; only one drops the send timers.
    void clear();
    void dropPendingTimers();
    int pendingCount() const { return static_cast<int>(m_pendingMessageTimers.size()); }

signals:
    void messagesUpdated();
    void messageConfirmed(int msgId);
    void chatMessageReceived(const QString &userid, const QString &nickname,
                             const QString &avatarUrl, const QString &message, qlonglong timestamp);

private:
    void startSendTimer(int msgId);
    void appendBounded(const QVariantMap &entry);

    std::function<void(const QString &)> m_send;
    QVariantList m_messages;
    int m_lastMsgId = 0;
    QMap<int, QTimer *> m_pendingMessageTimers;
};
