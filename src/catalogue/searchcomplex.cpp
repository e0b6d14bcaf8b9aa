/*
 * Runs a paged keyword search: fetchComplexData starts at page 1 with an empty list, fetchMore
 * asks for the next page, and both go through sendPageRequest. onReplyFinished accepts only the
 * reply in m_pending, clears loading, then replaces or extends the list by m_appending.
 */
#include "searchcomplex.h"

#include "core/logging.h"
#include "core/servicerequest.h"
#include "searchreply.h"

#include <QNetworkReply>

SearchComplex::SearchComplex(QObject *parent)
    : QObject(parent)
{
    connect(&m_network, &QNetworkAccessManager::finished, this, &SearchComplex::onReplyFinished);
}

void SearchComplex::fetchComplexData(const QString &keyword)
{
    if (keyword.isEmpty()) {
        qCWarning(lcCatalogue) << "Empty keyword provided";
        return;
    }
    m_keyword = keyword;
    m_page = 1;
    // Clearing and notifying before the request empties the view at once rather than showing old
    // results while loading.
    m_items.clear();
    m_appending = false;
    m_isLoading = true;
    emit isLoadingChanged();
    emit pageChanged();
    emit complexsearchitemsChanged();
    sendPageRequest();
}

void SearchComplex::fetchMore()
{
    // m_isLoading blocks a second page while one is in flight, so pages arrive in order.
    if (m_isLoading || !m_hasMore || m_keyword.isEmpty())
        return;
    ++m_page;
    m_appending = true;
    m_isLoading = true;
    emit isLoadingChanged();
    emit pageChanged();
    sendPageRequest();
}

void SearchComplex::sendPageRequest()
{
    // Only the latest request counts: a reply for an earlier search or page
    // is dropped when it arrives.
    m_pending = m_network.get(
        ServiceRequest::get(QStringLiteral("/search"),
                            { { QStringLiteral("keywords"), m_keyword },
                              { QStringLiteral("page"), QString::number(m_page) },
                              { QStringLiteral("pagesize"), QString::number(pageSize) } }));
}

void SearchComplex::onReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_pending) {
        qCDebug(lcCatalogue) << "Dropping the reply of an earlier search";
        return;
    }
    m_pending = nullptr;
    m_isLoading = false;
    emit isLoadingChanged();
    // Sent before the body is checked, so it also fires when the request failed.
    emit loadFinished();

    const std::optional<QJsonObject> body = SearchReply::successfulObject(reply, "errcode:");
    if (!body)
        return;

    if (!m_appending)
        m_items.clear();
    const SearchReply::Page page = SearchReply::page(*body);
    m_total = page.total;
    m_items.append(page.items);
    m_appending = false;
    // A total of 45 after page 1 holds 20 items, so more remain; after page 3 it holds 45 and
    // hasMore turns false.
    m_hasMore = m_total > m_items.size();

    emit complexsearchitemsChanged();
    emit totalChanged();
    emit hasMoreChanged();
}
