#pragma once

#include <cstdio>
#include <QString>

// Log lines go to stderr; stdout carries only the port line.
inline void serviceLog(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}
