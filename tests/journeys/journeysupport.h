#pragma once

#include "programdriver.h"

#include <QList>
#include <QString>

// What the journeys ask of the local music service directly (to pick songs)
// and the steps several journeys share.
namespace Journey {

inline const QString player = QStringLiteral("$playlistmanager");

struct Song
{
    QString hash;
    QString title;
    QString singer;
    int seconds = 0;
    bool hasLyric = false;
    // The name of its file in the program's audio cache.
    QString cacheName() const { return hash + QStringLiteral(".mp3"); }
};

// The 45 album songs of the demo catalogue (the search for "集"), shortest first.
QList<Song> albumSongs(const QString &serviceBase);
// The first of them lasting at least the given time.
Song songOfAtLeast(const QList<Song> &songs, int seconds);
// The whole audio file as the service serves it.
QByteArray streamBytes(const QString &serviceBase, const QString &hash);

// Types the title into the search box, submits it and plays the result with
// the song's hash through its row's play button.
bool searchAndPlay(ProgramDriver &d, const Song &song);
// The same search, then the row's add-to-queue button.
bool searchAndQueue(ProgramDriver &d, const Song &song);
// Moves a list view to its end, as a drag to the end would.
void scrollToEnd(ProgramDriver &d, const QString &list);
// Scrolls the list to its end until it holds more than `count` rows.
bool loadMoreRows(ProgramDriver &d, const QString &list, int count, int timeoutMs = 10000);
// Waits until the player plays and its position has moved.
bool waitPlaying(ProgramDriver &d, int timeoutMs = 15000);

} // namespace Journey
