/*
 * Stands in for the player and the account in listen-together tests. Each player call appends a
 * short text line to calls and keeps its arguments, and the read-only getters return whatever the
 * test stored in the public fields.
 */
#pragma once

#include "together/togetherplayer.h"

#include <QJsonArray>
#include <QStringList>

// Records every call the listen-together client makes on the player, in order.
class RecordingPlayer : public TogetherPlayer
{
public:
    void setPlaylistType(int newType) override
    {
        calls << QStringLiteral("type %1").arg(newType);
        type = newType;
    }
    void pauseOrResume(bool pause) override
    {
        calls << (pause ? QStringLiteral("pause") : QStringLiteral("resume"));
        paused = pause;
    }
    void seekToFraction(double fraction) override
    {
        calls << QStringLiteral("seek %1").arg(fraction);
    }
    void setPendingSeekFraction(double fraction) override
    {
        calls << QStringLiteral("pending %1").arg(fraction);
    }
    void setTogetherPlaylist(const QJsonArray &items) override
    {
        calls << QStringLiteral("playlist %1").arg(items.size());
        playlist = items;
    }
    void playTogetherSongFromServer(const SongInfo &song) override
    {
        calls << QStringLiteral("play %1").arg(song.songhash);
        // Kept in this order: url, title, hash, singer, cover, album, duration.
        lastPlay = QStringList { song.url,         song.title,      song.songhash, song.singername,
                                 song.union_cover, song.album_name, song.duration };
    }
    void clearLastTogetherHash() override { calls << QStringLiteral("clearLast"); }
    double percent() const override { return localPercent; }
    qint64 durationMs() const override { return localDurationMs; }
    qint64 positionMs() const override { return localPositionMs; }

    // Counts exact matches only, so a seek to 0.5 must be asked for as "seek 0.5".
    int count(const QString &call) const { return static_cast<int>(calls.count(call)); }

    QStringList calls;
    QStringList lastPlay;
    QJsonArray playlist;
    int type = 0;
    // What a test sees until it sets these: paused, no progress, no duration, and a position of
    // -1.
    bool paused = true;
    double localPercent = 0;
    qint64 localDurationMs = 0;
    qint64 localPositionMs = -1;
};

// Logged in as Ann with an avatar unless a test changes the fields.
class FakeAccount : public TogetherAccount
{
public:
    bool isLoggedIn() const override { return loggedIn; }
    QString nickname() const override { return nick; }
    QString avatarUrl() const override { return avatar; }

    bool loggedIn = true;
    QString nick = QStringLiteral("Ann");
    QString avatar = QStringLiteral("https://img.example/a.jpg");
};
