#pragma once

#include <QJsonObject>
#include <QObject>

class TogetherPlayer;

// Turns the room's song and progress messages into player actions: follow a
// new song, pause and resume with the room, and seek when the local position
// drifts more than three seconds from the room's.
class TogetherSync : public QObject
{
    Q_OBJECT

public:
    static constexpr double driftToleranceSeconds = 3.0;
    static constexpr double restartBelow = 0.05;
    static constexpr double restartLocalAbove = 0.9;

    explicit TogetherSync(QObject *parent = nullptr);

    void setPlayer(TogetherPlayer *player) { m_player = player; }

    // Hash of the room song last applied; cleared at every successful connection.
    QString currentSongHash() const { return m_currentSongHash; }
    void clearCurrentSongHash() { m_currentSongHash.clear(); }
    // The room does not know the length of the song followed (its duration is "" or "0:00").
    bool currentLengthUnknown() const;

    void applySongInfo(const QJsonObject &data);
    void applyProgressSync(const QJsonObject &data);

signals:
    void songInfoUpdated(const QJsonObject &data);
    // The room names a song other than the one followed: ask for its details.
    void currentSongRequested();

private:
    void playSong(const QJsonObject &data);
    bool drifted(qint64 lengthMs, double roomFraction) const;

    TogetherPlayer *m_player = nullptr;
    QString m_currentSongHash;
    QString m_currentDuration;
};
