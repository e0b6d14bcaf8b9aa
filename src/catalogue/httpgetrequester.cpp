/*
 * Runs one GET at a time for a caller and reports the outcome through dataReceived or
 * requestFailed, with requestTimeout first when the timer fires before the reply finishes.
 * fetchData drops any reply still in flight, builds the request with the stored headers and
 * restarts the timer. handleFinished and handleTimeout act only on m_current, and forgetCurrent
 * schedules its deletion.
 */
#include "httpgetrequester.h"

#include "core/servicereply.h"
#include "core/servicerequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

HttpGetRequester::HttpGetRequester(int timeout, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    // One countdown per request: fetchData restarts it and handleFinished stops it.
    m_timer->setSingleShot(true);
    m_timer->setInterval(timeout);
    connect(m_timer, &QTimer::timeout, this, &HttpGetRequester::handleTimeout);
}

int HttpGetRequester::timeout() const
{
    return m_timer->interval();
}

void HttpGetRequester::setTimeout(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void HttpGetRequester::fetchData(const QString &url)
{
    if (m_current) {
        // The replaced request must not report anything any more. Deleting it
        // aborts it; calling abort() at once on many queued requests in a row
        // was seen to stall the next request in Qt 6.4.
        QNetworkReply *old = m_current;
        m_current = nullptr;
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }

    QNetworkRequest request
        = ServiceRequest::get(QUrl(url, QUrl::TolerantMode), ServiceRequest::Agent::Account);
    // Stored headers go on every request until clearHeaders; one with the same name as a header
    // ServiceRequest::get set replaces it.
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    QNetworkReply *reply = m_network->get(request);
    m_current = reply;
    connect(reply, &QNetworkReply::finished, this, &HttpGetRequester::handleFinished);
    m_timer->start();
}

void HttpGetRequester::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Setting a name again replaces its value, since the map holds one value per name.
    m_headers.insert(name, value);
}

void HttpGetRequester::clearHeaders()
{
    m_headers.clear();
}

void HttpGetRequester::handleFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // A reply that is no longer m_current has nothing more to report.
    if (!reply || reply != m_current)
        return;
    m_timer->stop();
    const ServiceReply result = ServiceReply::readData(reply);
    if (result.isOk())
        emit dataReceived(result.data());
    else
        emit requestFailed(result.errorText());
    forgetCurrent();
}

void HttpGetRequester::handleTimeout()
{
    if (!m_current)
        return;
    emit requestTimeout();
    // Aborting finishes the reply at once: handleFinished reports the cancellation.
    m_current->abort();
    // When handleFinished ran during abort it already cleared m_current, so this only tidies up
    // when it did not.
    if (m_current)
        forgetCurrent();
}

void HttpGetRequester::forgetCurrent()
{
    if (m_current)
        m_current->deleteLater();
    m_current = nullptr;
}
