#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// Addresses and headers every request to the music service the same way:
// parameters as query items (also for POST, whose body stays empty), and the
// User-Agent chosen by the calling family.
namespace ServiceRequest {

enum class Agent {
    None, // catalogue, lyrics, song addresses
    Account, // "MyApp/1.0": account requests and the generic requester
    Updater, // "MireloMusic/<version>": update check and download
};

// Every key and value percent-encoded as one value ("+", "&", "#", "%" intact).
QString encodeQuery(const QUrlQuery &query);

QUrl endpoint(const QString &path, const QUrlQuery &query = {});
// The song-address request always goes over plain http to the service host.
QUrl songUrlEndpoint(const QUrlQuery &query);

QNetworkRequest get(const QUrl &url, Agent agent = Agent::None);
QNetworkRequest get(const QString &path, const QUrlQuery &query = {}, Agent agent = Agent::None);
QNetworkRequest post(const QString &path, const QUrlQuery &query, Agent agent = Agent::Account);

QByteArray userAgent(Agent agent);

} // namespace ServiceRequest
