/*
 * Runs one listen-together room session. The constructor wires the connection's socket, frame and
 * timer signals into this class, sends the dispatcher's parsed room messages to the sync, chat and
 * playlist handlers, and passes the sync and chat signals back out. setUrl builds the socket
 * address from room, user and account details and connects; onConnected switches the player into
 * together mode and, after a short delay, asks for playlist, members and current song. Heartbeats
 * sample the server clock and report an unknown song length, and a silence past the limit closes
 * the socket. A socket lost while Connected starts a rejoin, which rotates through the server
 * addresses and presents the rejoin token until maxReconnectAttempts is reached; every send and
 * every room message needs m_state to be Connected.
 */
#include "websocketclient.h"

#include "chattimeline.h"
#include "core/logging.h"
#include "player/playlistmanager.h"
#include "playlistmanageradapter.h"
#include "roomaddress.h"
#include "roomconnection.h"
#include "roomlistfetcher.h"
#include "roomprotocol.h"
#include "togetherplayer.h"
#include "togethersync.h"
#include "useraccountadapter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

WebSocketClient::WebSocketClient(PlaylistManager *player, UserManager *users, QObject *parent)
    : QObject(parent)
    , m_connection(new RoomConnection(this))
    , m_dispatcher(new RoomDispatcher(this))
    , m_chat(new ChatTimeline(
          [this](const QString &text) {
              // The chat timeline sends through this callback, so its messages are dropped like
              // any request whenever the state is not Connected.
              sendRequest(RoomProtocol::Chat, QJsonObject { { QStringLiteral("message"), text } });
          },
          this))
    , m_roomListFetcher(new RoomListFetcher(this))
    , m_sync(new TogetherSync(this))
    , m_url(RoomAddress::socketUrl())
{
    // An adapter is built only for a non-null argument; with a null player the sync has no player
    // until setTogetherPlayer supplies one.
    if (player) {
        // m_ownPlayer keeps the adapter alive, while the raw m_playlistManager is what the rest of
        // the class uses, so that a borrowed player can take its place.
        m_ownPlayer = std::make_unique<PlaylistManagerAdapter>(player);
        m_playlistManager = m_ownPlayer.get();
        m_sync->setPlayer(m_playlistManager);
    }
    if (users) {
        m_ownAccount = std::make_unique<UserAccountAdapter>(users);
        m_userManager = m_ownAccount.get();
    }

    connect(m_connection, &RoomConnection::connected, this, &WebSocketClient::onConnected);
    connect(m_connection, &RoomConnection::disconnected, this, &WebSocketClient::onDisconnected);
    connect(m_connection, &RoomConnection::textReceived, this,
            &WebSocketClient::onTextMessageReceived);
    connect(m_connection, &RoomConnection::binaryReceived, this,
            &WebSocketClient::onBinaryMessageReceived);
    connect(m_connection, &RoomConnection::socketError, this, &WebSocketClient::onError);
    connect(m_connection, &RoomConnection::heartbeatDue, this, &WebSocketClient::sendHeartbeat);
    connect(m_connection, &RoomConnection::silenceCheckDue, this,
            &WebSocketClient::checkHeartbeatTimeout);
    // Retries fire through this timer signal, and tryReconnect ignores them unless the state is
    // still Reconnecting.
    connect(m_connection, &RoomConnection::retryDue, this, &WebSocketClient::tryReconnect);

    // The dispatcher is fed only from handleRoomMessage while Connected, so these handlers never
    // see a frame from a connection that is still being set up or is being rejoined.
    connect(m_dispatcher, &RoomDispatcher::songInfoReceived, m_sync, &TogetherSync::applySongInfo);
    connect(m_dispatcher, &RoomDispatcher::playlistReceived, this,
            &WebSocketClient::applyPlaylistMessage);
    connect(m_dispatcher, &RoomDispatcher::clientListReceived, this,
            &WebSocketClient::applyMemberList);
    connect(m_dispatcher, &RoomDispatcher::progressReceived, m_sync,
            &TogetherSync::applyProgressSync);
    connect(m_dispatcher, &RoomDispatcher::chatReceived, m_chat, &ChatTimeline::handleChatMessage);
    // Room actions are merged into the chat timeline and are also forwarded unchanged to outside
    // listeners.
    connect(m_dispatcher, &RoomDispatcher::actionsReceived, this,
            [this](const QJsonArray &actions) {
                m_chat->mergeRoomActions(actions);
                emit roomActionsReceived(actions);
            });
    connect(m_dispatcher, &RoomDispatcher::errorAnswerReceived, this,
            &WebSocketClient::handleErrorAnswer);

    connect(m_sync, &TogetherSync::songInfoUpdated, this, &WebSocketClient::songInfoUpdated);
    connect(m_sync, &TogetherSync::currentSongRequested, this,
            [this] { sendRequest(RoomProtocol::CurrentSong); });

    connect(m_chat, &ChatTimeline::messagesUpdated, this, &WebSocketClient::messagesUpdated);
    connect(m_chat, &ChatTimeline::messageConfirmed, this, &WebSocketClient::messageConfirmed);
    connect(m_chat, &ChatTimeline::chatMessageReceived, this,
            &WebSocketClient::chatMessageReceived);
    connect(m_roomListFetcher, &RoomListFetcher::roomListUpdated, this,
            &WebSocketClient::roomListUpdated);

    // A socket exists from the start; setUrl and tryReconnect create a fresh one before each open.
    createSocket();
}

WebSocketClient::~WebSocketClient() = default;

// This drops any adapter built in the constructor. Only the raw pointer is stored, so the caller's
// player must stay alive for as long as the client uses it.
void WebSocketClient::setTogetherPlayer(TogetherPlayer *player)
{
    m_ownPlayer.reset();
    m_playlistManager = player;
    m_sync->setPlayer(player);
}

void WebSocketClient::setTogetherAccount(TogetherAccount *account)
{
    m_ownAccount.reset();
    m_userManager = account;
}

QVariantList WebSocketClient::roomList() const
{
    return m_roomListFetcher->roomList();
}

QVariantList WebSocketClient::messages() const
{
    return m_chat->messages();
}

int WebSocketClient::heartbeatInterval() const
{
    return m_connection->heartbeatInterval();
}

QString WebSocketClient::currentSongHash() const
{
    return m_sync->currentSongHash();
}

void WebSocketClient::setTimeUnitMs(int ms)
{
    m_connection->setTimeUnitMs(ms);
}

void WebSocketClient::createSocket()
{
    m_connection->createSocket();
}

// This always emits, even when the state is unchanged; onConnected sets m_state directly and emits
// the change itself.
void WebSocketClient::setState(ConnectionState state)
{
    m_state = state;
    emit connectionStateChanged(state);
}

// Example: roomid "r1" and userid "u1" while logged out give the query
// userid=u1&roomid=r1&nickname=&avatar=, sent to the address at m_addressIndex.
void WebSocketClient::setUrl(const QString &roomid, const QString &userid)
{
    if (roomid != m_roomid) {
        m_roomid = roomid;
        emit roomidChanged();
    }
    m_userid = userid;

    // Nickname and avatar are sent only for a logged-in account; otherwise they go as empty items.
    const bool loggedIn = m_userManager && m_userManager->isLoggedIn();
    const QString nickname = loggedIn ? m_userManager->nickname() : QString();
    const QString avatar = loggedIn ? m_userManager->avatarUrl() : QString();

    // A null value would leave out the "=" of an empty item.
    const auto item
        = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    // The current m_addressIndex is used, so a room joined after a failover stays on the address
    // that was last reached.
    QUrl url = RoomAddress::socketUrl(m_addressIndex);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userid"), item(userid));
    query.addQueryItem(QStringLiteral("roomid"), item(roomid));
    query.addQueryItem(QStringLiteral("nickname"), item(nickname));
    query.addQueryItem(QStringLiteral("avatar"), item(avatar));
    url.setQuery(query);

    // A changed URL drops the old connection and its rejoin token, which belongs to the old room
    // or user. The same URL while connecting or connected changes nothing. The same URL while
    // disconnected reconnects and keeps the token.
    if (url != m_url) {
        // Also while a connection is still being set up: the new room replaces it.
        if (m_state != Disconnected)
            disconnectFromServer();
        m_rejoinToken.clear();
    } else if (m_state != Disconnected) {
        return;
    }
    m_url = url;
    // disconnectFromServer cleared this flag just above, so it has to be turned back on here,
    // after that call.
    m_autoReconnect = true;
    createSocket();
    emit urlChanged(m_url.toString());
    connectToServer();
}

void WebSocketClient::connectToServer()
{
    // A second call while a connection is being set up, is up, or is being rejoined does nothing
    // but log.
    if (m_state != Disconnected) {
        emit logMessage(QStringLiteral("WebSocket 正在连接或已连接，无需重复连接"));
        return;
    }
    if (!m_url.isValid()) {
        emit errorOccurred(tr("无效的服务器URL: %1").arg(m_url.toString()));
        return;
    }
    setState(Connecting);
    emit logMessage(QStringLiteral("正在连接服务器: ") + m_url.toString());
    openSocket();
}

// The rejoin token is added only to the URL being opened, never to m_url, so urlChanged never
// carries it and the comparison in setUrl is not affected by it.
void WebSocketClient::openSocket()
{
    QUrl url = m_url;
    if (!m_rejoinToken.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("rejoin_token"), m_rejoinToken);
        url.setQuery(query);
    }
    m_connection->open(url);
}

void WebSocketClient::onConnected()
{
    // Only a socket that was opened by tryReconnect arrives here in Reconnecting, which is how a
    // rejoin is told apart from a fresh join.
    const bool rejoined = m_state == Reconnecting;
    m_state = Connected;
    // Resetting the count gives a later drop a full budget of retries.
    m_reconnectAttempts = 0;
    // A heartbeat that went out on the lost socket can no longer be answered, so it must not be
    // paired with the next answer.
    m_heartbeatSentAt = 0;
    // A rejoin goes on with the song that kept playing meanwhile.
    if (rejoined)
        m_chat->setReconnecting(false);
    else
        m_sync->clearCurrentSongHash();
    m_connection->startClock();
    emit connectionStateChanged(Connected);
    emit connectionStatusChanged(true);
    emit logMessage(QStringLiteral("WebSocket 连接成功"));
    m_connection->startHeartbeat();
    // Together mode is recorded only when a player exists, and leaveTogetherMode restores normal
    // mode only when this flag is set.
    if (m_playlistManager) {
        m_playlistManager->setPlaylistType(PlaylistManager::Together);
        m_inTogetherMode = true;
    }
    // syncAfterConnect checks the state again, because the connection can drop within the delay.
    QTimer::singleShot(syncDelayMs, this, &WebSocketClient::syncAfterConnect);
}

void WebSocketClient::syncAfterConnect()
{
    if (m_state != Connected)
        return;
    requestPlaylist();
    requestClientList();
    sendRequest(RoomProtocol::CurrentSong);
    // A first measure of the server's clock before the song info arrives.
    sendHeartbeat();
}

// Every text frame counts as a sign of life and is forwarded raw. Only a non-empty JSON object
// goes further: for example "[1]" or text that is not JSON stops after messageReceived. Heartbeat
// answers both feed the clock and reach the dispatcher.
void WebSocketClient::onTextMessageReceived(const QString &message)
{
    m_connection->noteTextFrame();
    emit messageReceived(message);
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    const QJsonObject json = document.isObject() ? document.object() : QJsonObject();
    if (json.isEmpty())
        return;
    emit jsonReceived(json);
    if (json.value(QLatin1String("type")).toString() == QLatin1String("heartbeat"))
        takeHeartbeatAnswer(json);
    handleRoomMessage(json);
}

void WebSocketClient::takeHeartbeatAnswer(const QJsonObject &json)
{
    // Heartbeats go one at a time: the answer belongs to the last one sent.
    if (m_heartbeatSentAt == 0)
        return;
    // Clearing the send time before the sample is taken means a duplicate answer finds 0 and is
    // ignored.
    const qint64 sent = m_heartbeatSentAt;
    m_heartbeatSentAt = 0;
    // The send time and arrival time come from this machine and the timestamp comes from the
    // server; a missing timestamp arrives as 0.
    m_sync->addClockSample(sent, QDateTime::currentMSecsSinceEpoch(),
                           json.value(QLatin1String("timestamp")).toInteger());
}

void WebSocketClient::onBinaryMessageReceived(const QByteArray &data)
{
    emit binaryReceived(data);
}

void WebSocketClient::onError(const QString &error)
{
    // Outside Reconnecting an error is only reported; the socket's disconnection is handled in
    // onDisconnected.
    emit errorOccurred(error);
    // A failed attempt may end without a disconnection of its own.
    if (m_state == Reconnecting && !m_connection->retryPending())
        tryReconnectLater();
}

void WebSocketClient::sendJson(const QJsonObject &json)
{
    if (m_state != Connected || !m_connection->hasSocket())
        return;
    // The JSON is written in compact form, as one line without indentation.
    m_connection->sendText(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

void WebSocketClient::sendString(const QString &message)
{
    if (m_state != Connected || !m_connection->hasSocket())
        return;
    m_connection->sendText(message);
}

void WebSocketClient::sendHeartbeat()
{
    if (m_state != Connected)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An answer that never came: it no longer measures anything.
    m_heartbeatSentAt = now;
    sendJson({ { QStringLiteral("type"), QStringLiteral("heartbeat") },
               { QStringLiteral("timestamp"), now } });
    // Each heartbeat retries the length report, so a song that finishes loading later is still
    // reported.
    reportSongLength();
}

// Example: for an unknown-length song the player reports 215400 ms, so duration_seconds 215 is
// sent once for that hash, because integer division drops the remainder. Below 1000 ms the song
// counts as not yet loaded. m_lengthReportedFor is only ever overwritten, so a rejoin on the same
// song does not report it again.
void WebSocketClient::reportSongLength()
{
    // The room cannot time a song nobody knew the length of when it was added;
    // the player knows it once the song is loaded.
    const QString hash = m_sync->currentSongHash();
    if (!m_playlistManager || !m_sync->currentLengthUnknown() || hash == m_lengthReportedFor)
        return;
    const qint64 ms = m_playlistManager->durationMs();
    if (ms < 1000)
        return;
    m_lengthReportedFor = hash;
    sendRequest(RoomProtocol::CurrentSong,
                { { QStringLiteral("songhash"), hash },
                  { QStringLiteral("duration_seconds"), ms / 1000 } });
}

// Only a string token replaces the stored one; a member list without a token keeps the earlier
// token.
void WebSocketClient::applyMemberList(const QJsonObject &message)
{
    const QJsonValue token = message.value(QLatin1String("rejoin_token"));
    if (token.isString())
        m_rejoinToken = token.toString();
    emit clientListUpdated(message);
}

void WebSocketClient::setHeartbeatInterval(int seconds)
{
    // The interval is clamped to at least 5: a request for 2 seconds sets 5.
    m_connection->setHeartbeatInterval(qMax(seconds, 5));
}

// Example: with a 30000 ms limit and 28500 ms of silence, the next check is armed in 1501 ms. In
// the log, 45000 ms of silence in 1000 ms units is shown as 45s.
void WebSocketClient::checkHeartbeatTimeout()
{
    if (m_state != Connected)
        return;
    const qint64 silent = m_connection->msSinceLastMessage();
    const int limit = m_connection->silenceLimitMs();
    if (silent > limit) {
        emit logMessage(QStringLiteral("心跳超时 (%1s 无响应)，主动断开连接")
                            .arg(silent / m_connection->timeUnitMs()));
        m_connection->close(false);
        return;
    }
    // Woken a little before the limit: look again once it has passed.
    m_connection->armSilenceCheck(static_cast<int>(limit - silent) + 1);
}

void WebSocketClient::disconnectFromServer()
{
    // The flag is cleared first, so onDisconnected does not start a rejoin whenever it runs, and
    // tryReconnectLater gives up.
    m_autoReconnect = false;
    m_connection->stopTimers();
    m_connection->close(true);
    setState(Disconnected);
    emit connectionStatusChanged(false);
    m_chat->clear();
    leaveTogetherMode();
    emit logMessage(QStringLiteral("已断开服务器连接"));
}

// A failed retry schedules the next one. A drop while Connected, with auto-reconnect on and no
// policy close (close code 1008), starts a rejoin. Everything else, such as a failed first
// connection, ends the session.
void WebSocketClient::onDisconnected()
{
    m_connection->stopTimers();
    if (m_state == Reconnecting) {
        tryReconnectLater();
        return;
    }
    // The server refusing or ending a member on purpose is not a lost connection.
    const QWebSocket *socket = m_connection->socket();
    const bool refused
        = socket && socket->closeCode() == QWebSocketProtocol::CloseCodePolicyViolated;
    if (m_state == Connected && m_autoReconnect && !refused) {
        beginRejoin();
        return;
    }
    connectionLost();
}

// This is the end of a session: unlike disconnectFromServer it also drops the chat's pending
// timers, and it tells the UI to join the room again.
void WebSocketClient::connectionLost()
{
    setState(Disconnected);
    emit connectionStatusChanged(false);
    emit logMessage(QStringLiteral("WebSocket 连接断开"));
    m_connection->stopTimers();
    m_chat->clear();
    m_chat->dropPendingTimers();
    leaveTogetherMode();
    emit serverNotice(tr("连接已断开，请重新加入房间"), QStringLiteral("error"));
    emit connectFail();
}

void WebSocketClient::beginRejoin()
{
    // The chat, the queue and the song stay; only the socket is gone.
    m_reconnectAttempts = 0;
    m_heartbeatSentAt = 0;
    setState(Reconnecting);
    emit connectionStatusChanged(false);
    emit logMessage(QStringLiteral("WebSocket 连接断开，重新连接中"));
    m_chat->setReconnecting(true);
    tryReconnectLater();
}

// scheduleRetry gets the number of the coming attempt. With a maximum of 10, the failure of
// attempt 10 finds 10 >= 10 and ends the session, so at most 10 retries run.
void WebSocketClient::tryReconnectLater()
{
    if (m_reconnectAttempts >= maxReconnectAttempts || !m_autoReconnect) {
        emit logMessage(m_autoReconnect ? QStringLiteral("达到最大重连次数，停止重连")
                                        : QStringLiteral("停止重连"));
        m_chat->setReconnecting(false);
        connectionLost();
        return;
    }
    m_connection->scheduleRetry(m_reconnectAttempts + 1);
}

void WebSocketClient::leaveTogetherMode()
{
    // The user's own music is not kept in step with anything.
    m_sync->clearCurrentSongHash();
    // A join that never connected leaves the user's own music alone.
    if (!m_playlistManager || !m_inTogetherMode)
        return;
    m_inTogetherMode = false;
    m_playlistManager->pauseOrResume(true);
    m_playlistManager->setPlaylistType(PlaylistManager::Normal);
}

// Example: with 3 server addresses and index 2, the next retry goes to index 0. With a single
// address next equals the current index, and the clock samples are kept.
void WebSocketClient::tryReconnect()
{
    if (m_state != Reconnecting)
        return;
    ++m_reconnectAttempts;
    // The next node of the setting: the one just lost may be gone for good.
    const int servers = RoomAddress::serverCount();
    const int next = (m_addressIndex + 1) % servers;
    if (next != m_addressIndex)
        m_sync->resetClock(); // another machine, another clock
    m_addressIndex = next;
    QUrl url = RoomAddress::socketUrl(m_addressIndex);
    // The encoded query is copied verbatim, which carries the room, user, nickname and avatar over
    // to the new host; the rejoin token is added again in openSocket.
    url.setQuery(m_url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    m_url = url;
    emit urlChanged(m_url.toString());
    emit logMessage(QStringLiteral("第 %1/%2 次重连: %3")
                        .arg(m_reconnectAttempts)
                        .arg(maxReconnectAttempts)
                        .arg(m_url.toString()));
    createSocket();
    openSocket();
}

void WebSocketClient::handleRoomMessage(const QJsonObject &json)
{
    // Frames that arrive while the state is Connecting or Reconnecting are dropped rather than
    // dispatched.
    if (m_state != Connected)
        return;
    m_dispatcher->dispatch(json);
}

// The song_info here is applied only when no song is being followed or the hash matches. For
// example, while following "a" a playlist carrying "b" does not switch the song. The first
// playlist message after an add counts as its confirmation.
void WebSocketClient::applyPlaylistMessage(const QJsonObject &json)
{
    const QJsonValue playlist = json.value(QLatin1String("playlist"));
    if (playlist.isArray() && m_playlistManager)
        m_playlistManager->setTogetherPlaylist(playlist.toArray());
    const QJsonValue songInfo = json.value(QLatin1String("song_info"));
    if (songInfo.isObject()) {
        const QString hash = songInfo.toObject().value(QLatin1String("songhash")).toString();
        const QString following = m_sync->currentSongHash();
        if (following.isEmpty() || following == hash)
            m_sync->applySongInfo(songInfo.toObject());
    }
    if (m_addSongPending) {
        m_addSongPending = false;
        if (m_addSongTimer)
            m_addSongTimer->stop();
        emit serverNotice(tr("已添加到一起听"), QStringLiteral("success"));
    }
}

void WebSocketClient::handleErrorAnswer(const QString &message)
{
    // Any error answer ends a pending add, so its timeout will not report a second failure.
    m_addSongPending = false;
    if (m_addSongTimer)
        m_addSongTimer->stop();
    emit serverNotice(message, QStringLiteral("error"));
}

void WebSocketClient::sendRequest(int action)
{
    // Every request carries m_userid as stored by the last setUrl.
    sendJson(RoomProtocol::request(action, m_userid));
}

void WebSocketClient::sendRequest(int action, const QJsonObject &params)
{
    sendJson(RoomProtocol::request(action, m_userid, params));
}

// The timer is created once and reused. Starting it again replaces the previous deadline, so two
// quick adds share one pending flag and the later 5000 ms deadline.
void WebSocketClient::addSongToTogether(const QString &songname, const QString &songhash,
                                        const QString &singername, const QString &albumname,
                                        const QString &duration, const QString &coverurl)
{
    const QJsonObject params
        = RoomProtocol::songParams(songname, songhash, singername, albumname, duration, coverurl);
    m_addSongPending = true;
    emit serverNotice(tr("正在添加到一起听..."), QStringLiteral("loading"));
    sendRequest(RoomProtocol::AddSong, params);
    if (!m_addSongTimer) {
        m_addSongTimer = new QTimer(this);
        m_addSongTimer->setSingleShot(true);
        connect(m_addSongTimer, &QTimer::timeout, this, &WebSocketClient::checkAddSongTimeout);
    }
    m_addSongTimer->start(addSongTimeoutMs);
}

void WebSocketClient::checkAddSongTimeout()
{
    // A false flag means a playlist message or an error answer already settled the add.
    if (!m_addSongPending)
        return;
    m_addSongPending = false;
    emit serverNotice(tr("添加歌曲超时，请重试"), QStringLiteral("error"));
}

void WebSocketClient::removeSongFromTogether(const QString &songhash)
{
    sendRequest(RoomProtocol::RemoveSong, { { QStringLiteral("songhash"), songhash } });
}

void WebSocketClient::playNextTogether()
{
    sendRequest(RoomProtocol::Next);
}

void WebSocketClient::pauseTogether()
{
    sendRequest(RoomProtocol::Pause);
}

void WebSocketClient::resumeTogether()
{
    sendRequest(RoomProtocol::Resume);
}

void WebSocketClient::playTogetherByHash(const QString &songhash)
{
    sendRequest(RoomProtocol::PlayByHash, { { QStringLiteral("songhash"), songhash } });
}

void WebSocketClient::upSongByHash(const QString &songhash)
{
    sendRequest(RoomProtocol::MoveUp, { { QStringLiteral("songhash"), songhash } });
}

void WebSocketClient::requestPlaylist()
{
    sendRequest(RoomProtocol::Playlist);
}

void WebSocketClient::requestClientList()
{
    sendRequest(RoomProtocol::MemberList);
}

void WebSocketClient::fetchRoomList()
{
    // The room list comes through the fetcher rather than the socket, so m_state does not gate it.
    m_roomListFetcher->fetch(RoomAddress::roomListUrl());
}

void WebSocketClient::sendChatMessage(const QString &message)
{
    // Unlike setUrl, the author's nickname and avatar are read without checking isLoggedIn.
    ChatTimeline::Author author;
    author.userid = m_userid;
    author.nickname = m_userManager ? m_userManager->nickname() : QString();
    author.avatarUrl = m_userManager ? m_userManager->avatarUrl() : QString();
    m_chat->sendChatMessage(message, author);
}

void WebSocketClient::retryMessage(int msgId)
{
    m_chat->retryMessage(msgId);
}
