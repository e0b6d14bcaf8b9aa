/*
 * Declares the paged search object QML uses: items, total, page, hasMore and isLoading are
 * read-only properties, each notified by its own signal, while fetchComplexData and fetchMore
 * drive the state.
 */
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantList>

class QNetworkReply;

// Keyword song search with paging: a search starts at page 1 and further
// pages are appended to the same list as the user scrolls.
class SearchComplex : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QVariantList items READ items NOTIFY complexsearchitemsChanged)
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // Songs asked for per page; page numbers start at 1.
    static constexpr int pageSize = 20;

    explicit SearchComplex(QObject *parent = nullptr);

    QVariantList items() const { return m_items; }
    int total() const { return m_total; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_isLoading; }

    Q_INVOKABLE void fetchComplexData(const QString &keyword);
    Q_INVOKABLE void fetchMore();

signals:
    void complexsearchitemsChanged();
    void totalChanged();
    void pageChanged();
    void hasMoreChanged();
    void isLoadingChanged();
    void loadFinished();

private slots:
    void onReplyFinished(QNetworkReply *reply);

private:
    void sendPageRequest();

    QNetworkAccessManager m_network;
    // The newest request; replies not equal to it are dropped, and QPointer turns it null once its
    // reply is deleted.
    QPointer<QNetworkReply> m_pending;
    QVariantList m_items;
    int m_total = 0;
    int m_page = 1;
    bool m_hasMore = false;
    bool m_isLoading = false;
    // True while a fetchMore reply is awaited, so its page is appended rather than replacing the
    // list.
    bool m_appending = false;
    QString m_keyword;
};
