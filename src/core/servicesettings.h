#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>

// Where the music service and the room server are reached. Values come from
// the settings file, overridden by MIRELO_SERVICE_BASE / MIRELO_ROOM_SERVER /
// MIRELO_ROOM_CA_FILE.
class ServiceSettings
{
    Q_DECLARE_TR_FUNCTIONS(ServiceSettings)

public:
    enum class Key { ServiceBase, RoomServer, RoomCaFile };

    // The service base, over https unless its host is this machine.
    static QString serviceBase();
    // The room server setting: one address, or several separated by commas
    // (nodes sharing their rooms); roomServers() lists them in order.
    static QString roomServer();
    static QStringList roomServers();
    // PEM file of an extra certificate authority to trust (a self-hosted room
    // server with its own certificate); empty when none is set.
    static QString roomCaFile();
    static QString updateCheckUrl();

    static QString settingsFilePath();

    static bool isThisMachine(const QString &host);
    // Plain http is for this machine only: the address with https in place of
    // http when its host is any other.
    static QUrl secured(const QUrl &url);
    // Drops the cached values so the next call reads file and environment again.
    static void reload();

    // Why value cannot be kept for key, in words for the user; empty when it
    // can. An empty value stands for the default.
    static QString problemWith(Key key, const QString &value);
    // Writes an acceptable value to the settings file and reloads; returns
    // problemWith(), or why the file could not be written.
    static QString store(Key key, const QString &value);
    // Its environment variable is set, so the file's value is not used.
    static bool isOverridden(Key key);

    static constexpr const char *defaultServiceBase = "http://127.0.0.1:3000/api";
    static constexpr const char *defaultRoomServer = "ws://127.0.0.1:3001";
};
