#include "playlistmanager.h"

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
{
}

void PlaylistManager::savePlaylistCache() { }

void PlaylistManager::restoreLastPlayback() { }
