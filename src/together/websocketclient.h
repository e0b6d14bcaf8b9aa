/*
 * Declares the QML-facing listen-together client: properties and signals publish connection state,
 * URL, room id, room list and chat messages, and invokable methods send room requests. The client
 * creates five helper objects parented to itself. It reaches the player and account only through
 * TogetherPlayer and TogetherAccount pointers, which it either owns through adapters or borrows
 * from the setters. The state goes from Disconnected to Connecting to Connected, then to
 * Reconnecting on a lost socket, and from there back to Connected or down to Disconnected.
 */
#pragma once

#include <memory>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QUrl>
#include <QVariantList>

class ChatTimeline;
class PlaylistManager;
class QTimer;
class RoomConnection;
class RoomDispatcher;
class RoomListFetcher;
class TogetherAccount;
class TogetherPlayer;
class TogetherSync;
class UserManager;

// The listen-together client: one connection to the room server, the room
// requests and chat sent over it, the room list, and the player driven by
// what the room decides.
class WebSocketClient : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString Roomid READ roomid NOTIFY roomidChanged)
    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(QVariantList roomList READ roomList NOTIFY roomListUpdated)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesUpdated)

public:
    // QML reads these numbers. Reconnecting is entered only from Connected, after an unexpected
    // drop.
    enum ConnectionState { Disconnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };
    Q_ENUM(ConnectionState)

    static constexpr int addSongTimeoutMs = 5000;
    // The delay between a connection and the first playlist, member and song requests.
    static constexpr int syncDelayMs = 100;

    // Either pointer may be null; the client then works without a player or without account
    // details.
    explicit WebSocketClient(PlaylistManager *player, UserManager *users,
                             QObject *parent = nullptr);
    ~WebSocketClient() override;

    // Replaces the player and account the client talks to (tests record the calls).
    void setTogetherPlayer(TogetherPlayer *player);
    // This destroys the constructor's own adapter; the account passed in is only borrowed.
    void setTogetherAccount(TogetherAccount *account);

    QString url() const { return m_url.toString(); }
    QString roomid() const { return m_roomid; }
    QVariantList roomList() const;
    QVariantList messages() const;
    int heartbeatInterval() const;
    // Counts the retries of the current rejoin; it is reset by each successful connection and each
    // new rejoin.
    int reconnectAttempts() const { return m_reconnectAttempts; }
    static constexpr int maxReconnectAttempts = 10;
    // Which address of the room-server setting the connection uses.
    int addressIndex() const { return m_addressIndex; }
    // setUrl turns this back on, so a disabled auto-reconnect lasts only until the next room is
    // joined.
    bool autoReconnect() const { return m_autoReconnect; }
    QString currentSongHash() const;

    Q_INVOKABLE void setUrl(const QString &roomid, const QString &userid);
    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void disconnectFromServer();
    Q_INVOKABLE bool isConnected() const { return m_state == Connected; }
    Q_INVOKABLE ConnectionState connectionState() const { return m_state; }
    Q_INVOKABLE void setAutoReconnect(bool enable) { m_autoReconnect = enable; }
    Q_INVOKABLE void setHeartbeatInterval(int seconds);
    // JSON sent while the state is not Connected, or without a socket, is silently dropped;
    // sendString follows the same rule.
    Q_INVOKABLE void sendJson(const QJsonObject &json);

    Q_INVOKABLE void addSongToTogether(const QString &songname, const QString &songhash,
                                       const QString &singername, const QString &albumname,
                                       const QString &duration, const QString &coverurl);
    Q_INVOKABLE void removeSongFromTogether(const QString &songhash);
    Q_INVOKABLE void playNextTogether();
    Q_INVOKABLE void pauseTogether();
    Q_INVOKABLE void resumeTogether();
    Q_INVOKABLE void playTogetherByHash(const QString &songhash);
    Q_INVOKABLE void upSongByHash(const QString &songhash);
    Q_INVOKABLE void requestPlaylist();
    Q_INVOKABLE void requestClientList();

    Q_INVOKABLE void fetchRoomList();
    Q_INVOKABLE void sendChatMessage(const QString &message);
    Q_INVOKABLE void retryMessage(int msgId);

public slots:
    void sendString(const QString &message);

signals:
    // false is also emitted when a rejoin begins, before the client knows whether the rejoin will
    // succeed.
    void connectionStatusChanged(bool connected);
    void connectionStateChanged(WebSocketClient::ConnectionState state);
    void urlChanged(const QString &url);
    void roomidChanged();
    // Emitted only when the session ends for good, after connection loss or exhausted retries.
    void connectFail();
    // Emitted for every text frame before parsing, even outside Connected.
    void messageReceived(const QString &message);
    void jsonReceived(const QJsonObject &json);
    void binaryReceived(const QByteArray &data);
    void errorOccurred(const QString &error);
    void logMessage(const QString &log);
    void songInfoUpdated(const QJsonObject &data);
    void clientListUpdated(const QJsonObject &data);
    void roomListUpdated();
    void messagesUpdated();
    void chatMessageReceived(const QString &userid, const QString &nickname,
                             const QString &avatarUrl, const QString &message, qlonglong timestamp);
    void roomActionsReceived(const QJsonArray &actions);
    void messageConfirmed(int msgId);
    // The mode is one of "loading", "success" or "error".
    void serverNotice(const QString &message, const QString &mode);

protected:
    // Counts the connection's periods in this unit instead of seconds.
    void setTimeUnitMs(int ms);

private slots:
    void onConnected();
    void onDisconnected();
    void onTextMessageReceived(const QString &message);
    void onBinaryMessageReceived(const QByteArray &data);
    void onError(const QString &error);
    void sendHeartbeat();
    void tryReconnect();
    void checkHeartbeatTimeout();
    void checkAddSongTimeout();

private:
    void createSocket();
    void setState(ConnectionState state);
    void openSocket();
    void beginRejoin();
    void tryReconnectLater();
    void connectionLost();
    void takeHeartbeatAnswer(const QJsonObject &json);
    void syncAfterConnect();
    void handleRoomMessage(const QJsonObject &json);
    void applyPlaylistMessage(const QJsonObject &json);
    void handleErrorAnswer(const QString &message);
    void sendRequest(int action);
    void sendRequest(int action, const QJsonObject &params);
    void leaveTogetherMode();
    void reportSongLength();
    void applyMemberList(const QJsonObject &message);

    // These are set only when the constructor got a controller. m_playlistManager and
    // m_userManager point into them or at borrowed objects, so a borrowed object must outlive its
    // use.
    std::unique_ptr<TogetherPlayer> m_ownPlayer;
    std::unique_ptr<TogetherAccount> m_ownAccount;
    TogetherPlayer *m_playlistManager = nullptr;
    TogetherAccount *m_userManager = nullptr;

    // All five helpers are parented to the client and are destroyed with it.
    RoomConnection *m_connection;
    RoomDispatcher *m_dispatcher;
    ChatTimeline *m_chat;
    RoomListFetcher *m_roomListFetcher;
    TogetherSync *m_sync;

    QUrl m_url;
    ConnectionState m_state = Disconnected;
    bool m_autoReconnect = true;
    int m_reconnectAttempts = 0;
    // Kept across setUrl, so a new room starts on the address that was last reached.
    int m_addressIndex = 0;
    // This machine's clock when the unanswered heartbeat left; 0 when none is.
    qint64 m_heartbeatSentAt = 0;
    QString m_roomid;
    QString m_userid;
    // Given by the room server with the member list when joining; lets a
    // reconnection take the place of a connection the server still holds.
    QString m_rejoinToken;
    // The song hash whose length was last sent, so each song's length is reported only once.
    QString m_lengthReportedFor;
    // Set by addSongToTogether and cleared by the first playlist message, error answer or timeout.
    bool m_addSongPending = false;
    // The player was switched into together mode by the current connection.
    bool m_inTogetherMode = false;
    // Created on the first add and reused afterwards.
    QTimer *m_addSongTimer = nullptr;
};
