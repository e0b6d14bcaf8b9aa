#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;
class QObject;
class ServiceReply;

// Asks the music service for a song's stream address ("/song/url?hash=...").
namespace SongUrlFetcher {

// callback runs once, later, with the first address of the reply's "url"
// array, or with an empty text when there is none or the request failed. It
// is dropped when context is destroyed first.
void fetch(QNetworkAccessManager *network, QObject *context, const QString &songhash,
           std::function<void(const QString &url)> callback);

// The first address of the reply's "url" array; empty when there is none.
QString address(const ServiceReply &result);

} // namespace SongUrlFetcher
