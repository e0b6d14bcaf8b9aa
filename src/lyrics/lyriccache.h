#pragma once

#include <QString>

// One JSON file per song in the cache folder, "lyrics_<songhash>.json",
// holding {"songhash", "lyric"}.
namespace LyricCache {

// Empty when the hash cannot name a file inside the cache folder.
QString filePath(const QString &songhash);
// The song whose lyric a file of that name holds; empty for any other file.
QString songOfFile(const QString &fileName);
// Empty when there is no usable file.
QString load(const QString &songhash);
void save(const QString &songhash, const QString &lyric);

} // namespace LyricCache
