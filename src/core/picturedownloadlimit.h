#pragma once

#include <QtGlobal>

class QNetworkReply;

// Keeps a picture download from filling the memory: a reply that announces
// or delivers more than the limit is aborted (and ends with an error, so the
// caller shows its default picture).
class PictureDownloadLimit
{
public:
    static constexpr qint64 maximumBytes = 8 * 1024 * 1024;

    static void watch(QNetworkReply *reply, qint64 limit = maximumBytes);
    // Whether watch() aborted the reply for its size.
    static bool wasExceeded(const QNetworkReply *reply);
};
