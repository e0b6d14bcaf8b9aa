#pragma once

#include "clockoffset.h"

#include <QJsonObject>
#include <QObject>

class QTimer;
class TogetherPlayer;

// Turns the room's song and progress messages into player actions: follow a
// new song, pause and resume with the room, and keep the local position with
// the room's. The room's position is carried forward on the server's clock
// between its messages and compared with the player's every half second.
class TogetherSync : public QObject
{
    Q_OBJECT

public:
    // Further apart than this, the player seeks at the next look.
    static constexpr qint64 seekBeyondMs = 1000;
    // Closer than this, nothing is done; between the two, a seek follows once
    // two looks in a row found the player off to the same side.
    static constexpr qint64 toleranceMs = 40;
    static constexpr int checkIntervalMs = 500;
    // A seek takes the player a moment; it is left alone that long after one.
    static constexpr qint64 settleMs = 2000;
    // The most a seek is aimed ahead of the room to make up for its own delay.
    static constexpr qint64 maxLeadMs = 400;
    static constexpr double restartBelow = 0.05;
    static constexpr double restartLocalAbove = 0.9;

    explicit TogetherSync(QObject *parent = nullptr);

    void setPlayer(TogetherPlayer *player) { m_player = player; }

    // Hash of the room song last applied; cleared at every successful connection.
    QString currentSongHash() const { return m_currentSongHash; }
    void clearCurrentSongHash();
    // The room does not know the length of the song followed (its duration is "" or "0:00").
    bool currentLengthUnknown() const;

    // A heartbeat's round trip (see ClockOffset::addSample).
    void addClockSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs);
    void resetClock() { m_clock.clear(); }
    qint64 clockOffsetMs() const { return m_clock.offsetMs(); }

    // Whether a player `offMs` ahead of the room (negative: behind) seeks now,
    // given how far off it was at the look before and how long ago its last
    // seek was (-1: none).
    static bool shouldSeek(qint64 offMs, qint64 previousOffMs, qint64 sinceSeekMs);

    void applySongInfo(const QJsonObject &data);
    void applyProgressSync(const QJsonObject &data);

signals:
    void songInfoUpdated(const QJsonObject &data);
    // The room names a song other than the one followed: ask for its details.
    void currentSongRequested();

private:
    void playSong(const QJsonObject &data);
    void follow(const QJsonObject &data, bool playing, bool songStarts);
    void check(qint64 nowMs);
    void stopFollowing();
    qint64 lengthMs() const;

    TogetherPlayer *m_player = nullptr;
    ClockOffset m_clock;
    QTimer *m_checkTimer;
    QString m_currentSongHash;
    QString m_currentDuration;
    // The room's position at m_anchorMs (this machine's clock).
    double m_roomPositionMs = 0;
    qint64 m_anchorMs = 0;
    qint64 m_previousOffMs = 0;
    qint64 m_lastSeekMs = -1;
    bool m_measureSeek = false;
    qint64 m_leadMs = 0;
};
