#pragma once

#include "core/songinfo.h"

#include <QJsonObject>

// A song as the room server describes it, in its queue and when it starts one.
// The stream address is left out: only the room's play message may carry one,
// and its reader checks it.
namespace RoomSong {
SongInfo fromJson(const QJsonObject &item);
}
