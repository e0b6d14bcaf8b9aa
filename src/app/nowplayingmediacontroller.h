#pragma once

#include "app/playcontrols.h"
#include "platform/mediacontrols.h"

#include <memory>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class NowPlayingCover;
class PlaylistManager;
class WebSocketClient;

// The player as the desktop's media controls see it (media keys, the sound
// menu, playerctl): the current song, its cover, the playback state, and
// their requests carried out through the same controls as the player bar's.
// Every change reaches the controls once the events of its cause are
// handled, so that one song change is announced once.
class NowPlayingMediaController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *trackPathPrefix = "/org/mirelo/Mirelo/track/";
    // A position off by more than this from steady progress is a seek.
    static constexpr qint64 seekToleranceMs = 1500;

    // controls null: there are no media controls here, and nothing is shown.
    NowPlayingMediaController(PlaylistManager *player, WebSocketClient *room,
                              NowPlayingCover *cover,
                              std::unique_ptr<MediaControls> controls = MediaControls::create(),
                              QObject *parent = nullptr);
    ~NowPlayingMediaController() override;

    // The song's track id: a D-Bus object path, the same for the same song.
    static QString trackIdOf(const QString &songhash);
    MediaSession session() const;

signals:
    void raiseRequested();
    void quitRequested();

private:
    void connectPlayer();
    void connectControls();
    void refreshSoon() { m_refresh.start(); }
    void refresh();
    void followPosition(qint64 positionMs);
    void restartPositionClock();
    void seekBy(qint64 offsetUs);
    void seekTo(const QString &trackId, qint64 positionUs);
    void setVolume(double volume);
    void setRate(double rate);
    void setLoop(MediaSession::Loop loop);
    void setShuffle(bool shuffle);
    qint64 lengthMs() const;

    PlaylistManager *m_player;
    NowPlayingCover *m_cover;
    PlayControls m_controls;
    std::unique_ptr<MediaControls> m_mediaControls;
    QTimer m_refresh;
    QString m_positionTrack;
    qint64 m_lastPositionMs = 0;
    QElapsedTimer m_positionClock;
};
