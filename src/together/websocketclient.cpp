#include "websocketclient.h"

WebSocketClient::WebSocketClient(PlaylistManager *, UserManager *, QObject *parent)
    : QObject(parent)
{
}
