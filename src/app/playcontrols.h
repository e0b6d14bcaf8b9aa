#pragma once

#include <QPointer>
#include <QtGlobal>

class PlaylistManager;
class WebSocketClient;

// What a play control does, wherever it is pressed: the same as the player
// bar's buttons (PlayerActions.js). In together mode the room decides: play,
// pause and next go to it as requests, and previous and seeking are not
// offered.
class PlayControls
{
public:
    PlayControls(PlaylistManager *player, WebSocketClient *room);

    bool together() const;
    bool hasSong() const;
    bool canPlay() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canSeek() const;

    void play();
    void pause();
    void togglePlay();
    // Pauses and goes back to the start of the song; together mode only pauses.
    void stop();
    void next();
    void previous();
    // To positionMs of the current song.
    void seek(qint64 positionMs);

private:
    bool hasSource() const;

    PlaylistManager *m_player;
    QPointer<WebSocketClient> m_room;
};
