#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace MusicService {

// The "garbage" failure mode: replies that parse but lie. A JSON reply keeps
// its top-level object and its success fields (status, errcode, error_code),
// so that callers go on to read it, while every other value is swapped for
// one of another type or a random one (strings for numbers, objects for
// lists, huge and negative numbers, nulls). Binary bodies become noise.
namespace GarbageReply {

QByteArray scrambleJson(const QByteArray &json, quint64 seed);
QByteArray noise(int size, quint64 seed);

} // namespace GarbageReply

} // namespace MusicService
