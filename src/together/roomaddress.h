#pragma once

#include <QUrl>

// Addresses of the room server, derived from the room-server setting
// ("ws://127.0.0.1:3001", "wss://rooms.example.org"). Plain ws/http is used
// only for this machine; any other host is reached over wss/https.
namespace RoomAddress {

QUrl socketUrl();
QUrl roomListUrl();

// Trusts the extra certificate authority of the room-CA setting for every
// TLS connection of the program, next to the system's own roots.
void installExtraCertificateAuthority();

} // namespace RoomAddress
