#pragma once

#include "core/songinfo.h"

#include <QJsonArray>
#include <QString>

// What the listen-together client asks of the player. The program hands it
// the real player through PlaylistManagerAdapter; tests can record the calls.
class TogetherPlayer
{
public:
    virtual ~TogetherPlayer() = default;

    // 1 = the room's queue is active, 0 = the user's own queue.
    virtual void setPlaylistType(int type) = 0;
    virtual void pauseOrResume(bool pause) = 0;
    virtual void seekToFraction(double fraction) = 0;
    virtual void setPendingSeekFraction(double fraction) = 0;

    virtual void setTogetherPlaylist(const QJsonArray &items) = 0;
    // The room plays song; its url is empty when the player must ask for one.
    virtual void playTogetherSongFromServer(const SongInfo &song) = 0;
    virtual void clearLastTogetherHash() = 0;

    // Local position as a fraction 0..1 and the loaded song's length in ms.
    virtual double percent() const = 0;
    virtual qint64 durationMs() const = 0;
    // Where the playing song is now, in ms; -1 while nothing plays.
    virtual qint64 positionMs() const = 0;
};

// Who the user is, for the room address and chat lines.
class TogetherAccount
{
public:
    virtual ~TogetherAccount() = default;
    virtual bool isLoggedIn() const = 0;
    virtual QString nickname() const = 0;
    virtual QString avatarUrl() const = 0;
};
