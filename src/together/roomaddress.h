#pragma once

#include <QSslConfiguration>
#include <QUrl>

// Addresses of the room server, derived from the room-server setting
// ("ws://127.0.0.1:3001", "wss://rooms.example.org"; several nodes of one
// cluster separated by commas). Plain ws/http is used only for this machine;
// any other host is reached over wss/https.
namespace RoomAddress {

int serverCount();
// The socket address of the index-th server of the setting (the first by default).
QUrl socketUrl(int index = 0);
QUrl roomListUrl();

// The TLS configuration of the room socket and the room list: the program's
// default, trusting also the extra certificate authority of the room-CA
// setting. Nothing else of the program trusts that authority.
QSslConfiguration sslConfiguration();

} // namespace RoomAddress
