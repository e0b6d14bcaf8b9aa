#pragma once

#include <QString>

// Where the music service and the room server are reached. Values come from
// the settings file, overridden by MIRELO_SERVICE_BASE / MIRELO_ROOM_SERVER /
// MIRELO_ROOM_CA_FILE.
class ServiceSettings
{
public:
    static QString serviceBase();
    static QString roomServer();
    // PEM file of an extra certificate authority to trust (a self-hosted room
    // server with its own certificate); empty when none is set.
    static QString roomCaFile();
    static QString updateCheckUrl();

    static QString settingsFilePath();
    // Drops the cached values so the next call reads file and environment again.
    static void reload();

    static constexpr const char *defaultServiceBase = "http://127.0.0.1:3000/api";
    static constexpr const char *defaultRoomServer = "ws://127.0.0.1:3001";
};
