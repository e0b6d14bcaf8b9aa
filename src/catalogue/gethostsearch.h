#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantList>

class QNetworkReply;

// The service's trending search keywords for the search popup, fetched at
// start and again while the list is empty.
class GetHostSearch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QVariantList items READ items NOTIFY hostsearchitemsChanged)

public:
    explicit GetHostSearch(QObject *parent = nullptr);

    QVariantList items() const { return m_items; }

    Q_INVOKABLE void fetchhostserachData(const QString &url);

signals:
    void hostsearchitemsChanged();

private slots:
    void onReplyFinished(QNetworkReply *reply);

private:
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_pending;
    QVariantList m_items;
};
