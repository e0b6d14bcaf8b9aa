#pragma once

#include <QByteArray>
#include <QString>

namespace MusicService {

// Draws the demo covers and avatars: colours and shapes follow from a key, so
// every song, playlist and user has its own picture at any size.
class CoverArt
{
public:
    static constexpr int minSize = 16;
    static constexpr int maxSize = 1024;

    static QByteArray jpeg(const QString &key, const QString &glyph, int size);
};

} // namespace MusicService
