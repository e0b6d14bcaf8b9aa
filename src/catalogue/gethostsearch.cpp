/*
 * Fetches trending search keywords and publishes them as items; every reply of the manager reaches
 * onReplyFinished, and only the latest one is parsed through SearchReply.
 */
#include "gethostsearch.h"

#include "core/logging.h"
#include "core/servicerequest.h"
#include "searchreply.h"

#include <QNetworkReply>

GetHostSearch::GetHostSearch(QObject *parent)
    : QObject(parent)
{
    connect(&m_network, &QNetworkAccessManager::finished, this, &GetHostSearch::onReplyFinished);
}

void GetHostSearch::fetchhostserachData(const QString &url)
{
    if (url.isEmpty()) {
        qCWarning(lcCatalogue) << "Empty URL provided";
        return;
    }
    // A new fetch replaces one still in flight.
    m_pending = m_network.get(ServiceRequest::get(QUrl(url)));
}

void GetHostSearch::onReplyFinished(QNetworkReply *reply)
{
    // Freed whichever way it ends, dropped replies included.
    reply->deleteLater();
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    const std::optional<QJsonObject> body = SearchReply::successfulObject(reply, "errorCode:");
    if (!body)
        return;
    // An empty or missing keyword list still replaces the old items.
    m_items = SearchReply::hotKeywords(*body);
    emit hostsearchitemsChanged();
}
