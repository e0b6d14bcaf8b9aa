#pragma once

#include <QQmlNetworkAccessManagerFactory>

// Remote images of the UI go through a 100 MiB disk cache, each one within
// the size of PictureDownloadLimit.
class NetworkCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 maximumCacheSize = 104857600;

    QNetworkAccessManager *create(QObject *parent) override;
    static QString cacheDirectory();
};
