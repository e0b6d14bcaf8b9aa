#pragma once

#include <cstdio>
#include <QString>

namespace MusicService {

// Log lines go to stderr; stdout carries only the port line.
inline void serviceLog(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace MusicService
