#pragma once

#include <QObject>

class PlaylistManager;
class UserManager;

class WebSocketClient : public QObject
{
    Q_OBJECT

public:
    explicit WebSocketClient(PlaylistManager *player, UserManager *users,
                             QObject *parent = nullptr);
};
