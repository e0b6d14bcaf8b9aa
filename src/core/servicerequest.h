#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

// Addresses and headers every request to the music service the same way:
// parameters as query items (also for POST, whose body stays empty), and the
// User-Agent chosen by the calling family.
namespace ServiceRequest {

enum class Agent {
    None, // catalogue, lyrics, song addresses
    Account, // "MyApp/1.0": account requests and the generic requester
    Updater, // "MireloMusic/<version>": update check and download
};

// Keys and values as plain text, exactly as typed: nothing in them is read as
// percent-encoding, so "%41" reaches the service as the three characters "%41".
using QueryItems = QList<QPair<QString, QString>>;

// Every key and value percent-encoded as one value ("+", "&", "#", "%" intact).
QString encodeQuery(const QueryItems &items);

QUrl endpoint(const QString &path, const QueryItems &items = {});

QNetworkRequest get(const QUrl &url, Agent agent = Agent::None);
QNetworkRequest get(const QString &path, const QueryItems &items = {}, Agent agent = Agent::None);
QNetworkRequest post(const QString &path, const QueryItems &items, Agent agent = Agent::Account);

QByteArray userAgent(Agent agent);

} // namespace ServiceRequest
