/*
 * Sends a GET for the room list with the room TLS configuration and a 5 s transfer timeout. When
 * ServiceReply reads the answer as ok, the stored list is replaced and roomListUpdated is emitted.
 * Overlapping fetches finish independently; the last successful one to finish sets the list.
 */
#include "roomlistfetcher.h"

#include "core/servicereply.h"
#include "roomaddress.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// A room list is small; a bigger answer is not one.
constexpr qint64 maxBodyBytes = 2 * 1024 * 1024;
} // namespace

RoomListFetcher::RoomListFetcher(QObject *parent)
    : QObject(parent)
{
}

void RoomListFetcher::fetch(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setSslConfiguration(RoomAddress::sslConfiguration());
    QNetworkReply *reply = m_networkManager.get(request);
    // Aborting past 2 MiB ends the reply with an error, so the previous list stays.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBodyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const ServiceReply result = ServiceReply::readArray(reply);
        if (!result.isOk())
            return;
        m_roomList = result.array().toVariantList();
        emit roomListUpdated();
    });
}
