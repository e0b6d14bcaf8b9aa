#pragma once

#include "songinfo.h"

// Song records built in one way wherever the program makes or keeps them.
namespace SongRecord {

SongInfo make(const QString &title, const QString &songhash, const QString &singername,
              const QString &union_cover, const QString &album_name, const QString &duration);
// What a kept list (recently played, favourites) holds of a song: no stream
// address, lyric or room member.
SongInfo listed(const SongInfo &song);

} // namespace SongRecord
