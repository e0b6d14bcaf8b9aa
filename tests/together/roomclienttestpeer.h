#pragma once

#include "together/websocketclient.h"

// The room client with the parts only the tests reach.
class RoomClientTestPeer : public WebSocketClient
{
public:
    using WebSocketClient::setTimeUnitMs;
    using WebSocketClient::WebSocketClient;
};
