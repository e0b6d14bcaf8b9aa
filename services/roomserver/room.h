#pragma once

#include "roomfields.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

class RoomMember;

// One listening room: its members, its queue, the song it plays and the
// clock that song runs on, and a short activity log.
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
         QObject *parent = nullptr);

    QString id() const { return m_id; }
    QString creatorKey() const { return m_creatorKey; }
    int memberCount() const { return static_cast<int>(m_members.size()); }
    bool isEmpty() const { return m_members.isEmpty(); }

    // The member holding `userid` here, if any.
    RoomMember *holder(const QString &userid) const;
    // The newcomer receives a fresh rejoin token with its member list.
    void join(RoomMember *member);
    void leave(RoomMember *member);
    // A reconnection of the same user takes the old connection's place.
    void replace(RoomMember *old, RoomMember *member);

    // A text frame of a member: a heartbeat, or a request whose envelope
    // (action, identity, params type) is checked before it is handled.
    void handleFrame(RoomMember *from, const QString &text);
    // A request that passed the envelope checks.
    void handleRequest(RoomMember *from, int action, const QJsonObject &params);
    void handleChat(RoomMember *from, const QJsonObject &params);

    // Entry of GET /rooms.
    QJsonObject summary() const;

    // Error answer as members receive it; "action" only for the codes the
    // client checks for errors.
    static QJsonObject errorAnswer(int action, const QString &message);

private:
    const RoomSong *currentSong() const;
    qint64 lengthMs(const RoomSong &song) const;
    qint64 positionMs() const;
    double playedPercent() const;
    QJsonObject songInfo() const;
    QJsonObject playlistMessage(int action) const;
    QJsonObject clientListMessage(int action) const;

    void startSong(int index);
    void setPlaying(bool playing);
    void scheduleTimers();
    void onSongTimer();
    void broadcastProgress();

    void broadcast(const QJsonObject &message);
    void broadcastSongInfo();
    void broadcastPlaylist();
    void logActivity(RoomMember *who, const QString &message);
    void refuse(RoomMember *member, int action, const QString &message);
    int indexOf(const QString &songhash) const;

    void follow(RoomMember *member);
    void sendHistory(RoomMember *newcomer);
    void sendMemberList(RoomMember *newcomer);
    void learnLength(const QJsonObject &params);
    void addSong(RoomMember *from, const QJsonObject &params);
    void removeSong(RoomMember *from, const QString &songhash);
    void moveUp(RoomMember *from, const QString &songhash);

    QString m_id;
    QString m_creatorKey;
    QList<RoomMember *> m_members;
    QList<RoomSong> m_playlist;
    qint64 m_playlistBytes = 0;
    int m_current = -1;
    bool m_playing = false;
    qint64 m_basePositionMs = 0;
    QElapsedTimer m_clock;
    QTimer m_songTimer;
    QTimer m_progressTimer;
    QList<QJsonObject> m_activity; // oldest first
};
