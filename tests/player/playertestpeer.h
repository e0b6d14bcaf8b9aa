#pragma once

#include "player/playlistmanager.h"

// The player controller with the parts only the tests reach.
class PlayerTestPeer : public PlaylistManager
{
public:
    using PlaylistManager::bytesReceived;
    using PlaylistManager::handleMediaError;
    using PlaylistManager::PlaylistManager;
    using PlaylistManager::repairCount;
    using PlaylistManager::setSleepClock;
    using PlaylistManager::setStallTimeout;
    using PlaylistManager::updateDominantColor;
};
