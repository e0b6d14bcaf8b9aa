#pragma once

#include "roomfields.h"

#include <functional>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

class RedisRoomStore;
class RoomMember;

// One listening room: who sits in it, its queue, the song it plays and the
// clock that song runs on, and a short activity log. Alone, the room lives in
// this process; with a store, its state lives in Redis, every change is
// committed there and comes back as a broadcast for the members held here.
class Room : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxSongs = 500;
    // The whole queue goes out after every change; members refuse huge messages.
    static constexpr qint64 maxPlaylistBytes = 256 * 1024;
    static constexpr int maxActivity = 30;
    // How long a song of unknown length plays until a member reports its length.
    static constexpr qint64 unknownLengthMs = 15 * 60 * 1000;

    Room(const QString &id, const QString &creatorKey, int progressIntervalMs,
         RedisRoomStore *store = nullptr, QObject *parent = nullptr);

    QString id() const { return m_id; }
    QString creatorKey() const { return m_creatorKey; }
    // Members on every node.
    int memberCount() const { return static_cast<int>(m_seats.size()); }
    // Nothing held here and nothing left to do.
    bool isIdle() const { return m_local.isEmpty() && m_operations.isEmpty() && !m_busy; }

    // Seats the member, or calls `refused` with the reason. A user already
    // seated is replaced when the member brings that seat's rejoin token.
    void admit(RoomMember *member, const QString &rejoinToken, int maxMembers,
               std::function<void(const QString &problem)> refused);
    void leave(RoomMember *member);

    // A text frame of a member: a heartbeat, or a request whose envelope
    // (action, identity, params type) is checked before it is handled.
    void handleFrame(RoomMember *from, const QString &text);
    // A request that passed the envelope checks.
    void handleRequest(RoomMember *from, int action, const QJsonObject &params);
    // The member held here that sits in the room as `userid`, if any.
    RoomMember *holder(const QString &userid) const;

    // Entry of GET /rooms.
    QJsonObject summary() const;

    // Shared rooms: a broadcast from the room's channel; whether this node
    // does the room's timed work; reading the state again after Redis was lost.
    void receive(qint64 version, const QByteArray &envelope);
    void setLeaseHeld(bool held);
    void recover();
    // Members whose node stopped announcing itself leave.
    void sweepLostNodes();

    // Error answer as members receive it; "action" only for the codes the
    // client checks for errors.
    static QJsonObject errorAnswer(int action, const QString &message);

signals:
    void idle();
    // A connection held here lost its seat (its user rejoined elsewhere).
    void displaced(RoomMember *member);

private:
    struct Seat
    {
        QString key;
        QString node;
        QString userid;
        QString nickname;
        QString avatar;
        QString token;
        QJsonObject clientListItem() const;
    };
    struct Outgoing
    {
        Outgoing(const QJsonObject &m, const QString &to = {}, const QString &notTo = {},
                 bool isQueue = false)
            : message(m)
            , only(to)
            , except(notTo)
            , queue(isQueue)
        {
        }
        QJsonObject message;
        QString only;
        QString except;
        bool queue = false;
    };
    struct Operation
    {
        std::function<void()> apply;
        std::function<void()> unavailable;
        // Whether it may be committed together with its neighbours; a join
        // has effects outside the room (a refusal) that must happen once.
        bool batchable = true;
        int attempts = 0;
    };

    // roomrequests.cpp: what members ask for.
    void handleChat(RoomMember *from, const QJsonObject &params);
    void refuse(RoomMember *member, int action, const QString &message);
    void learnLength(const QJsonObject &params);
    void addSong(RoomMember *from, const QJsonObject &params);
    void removeSong(RoomMember *from, const QString &songhash);
    void moveUp(RoomMember *from, const QString &songhash);
    void seat(RoomMember *member, const QString &rejoinToken, int maxMembers,
              const std::function<void(const QString &)> &refused);
    void unseat(const QString &key, const QString &userid);

    const RoomSong *currentSong() const;
    qint64 lengthMs(const RoomSong &song) const;
    qint64 positionMs() const;
    double playedPercent() const;
    void stampPosition(QJsonObject &info) const;
    QJsonObject songInfo() const;
    QJsonObject playlistMessage(int action) const;
    QJsonObject clientListMessage(int action) const;
    int indexOf(const QString &songhash) const;
    int seatOf(const QString &userid) const;

    void startSong(int index);
    void setPlaying(bool playing);
    void scheduleTimers();
    void onSongTimer();
    void broadcastProgress();

    void reply(RoomMember *to, const QJsonObject &message);
    void broadcast(const QJsonObject &message);
    void broadcastSongInfo();
    void broadcastPlaylist();
    void logActivity(const QString &userid, const QString &nickname, const QString &avatar,
                     const QString &message);

    // Changes run one at a time; a shared room commits each one to Redis.
    void run(std::function<void()> apply, std::function<void()> unavailable = {},
             bool batchable = true);
    void runNext();
    void committed(qint64 version, bool deliverHere);
    void failOperations(qsizetype count);
    void deliver(const QList<Outgoing> &outgoing, qint64 version);
    QJsonObject state() const;
    QByteArray envelope(const QJsonObject &state) const;
    void adopt(qint64 version, const QJsonObject &state);
    void dropUnseated();

    QString m_id;
    QString m_creatorKey;
    RedisRoomStore *m_store;
    QList<RoomMember *> m_local; // connections held by this process
    QList<Seat> m_seats; // members on every node
    QList<RoomSong> m_playlist;
    qint64 m_playlistBytes = 0;
    int m_current = -1;
    bool m_playing = false;
    qint64 m_basePositionMs = 0;
    qint64 m_startedAtMs = 0; // server clock when the position was m_basePositionMs
    QList<QJsonObject> m_activity; // oldest first
    qint64 m_version = 0;
    // Shared rooms: the state at m_version, without changes still being committed.
    QJsonObject m_stable;

    QQueue<Operation> m_operations;
    bool m_busy = false;
    bool m_timed = true;
    QList<Outgoing> m_outbox;
    QList<QPair<QPointer<RoomMember>, QJsonObject>> m_replies;
    QString m_joiner;
    QTimer m_songTimer;
    QTimer m_progressTimer;
};
