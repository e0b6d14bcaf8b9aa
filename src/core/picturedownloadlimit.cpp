/*
 * Aborts a reply whose declared or received size passes a limit and marks it, so callers can tell
 * that abort from other failures.
 */
#include "picturedownloadlimit.h"

#include "logging.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr const char *exceededProperty = "mireloPictureTooLarge";

void abortReply(QNetworkReply *reply, qint64 bytes)
{
    // Both signals may cross the limit; the mark makes the warning and abort happen once.
    if (reply->property(exceededProperty).toBool())
        return;
    reply->setProperty(exceededProperty, true);
    qCWarning(lcApp) << "图片过大，停止下载:" << reply->url().toDisplayString() << bytes << "bytes";
    reply->abort();
}

} // namespace

void PictureDownloadLimit::watch(QNetworkReply *reply, qint64 limit)
{
    // The reply is the context object, so the handlers go away with it.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A missing header converts to 0 and never trips this check.
        if (length > limit)
            abortReply(reply, length);
    });
    // Also for replies without a length, or with a false one.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, limit](qint64 received, qint64) {
                         if (received > limit)
                             abortReply(reply, received);
                     });
}

bool PictureDownloadLimit::wasExceeded(const QNetworkReply *reply)
{
    return reply->property(exceededProperty).toBool();
}
