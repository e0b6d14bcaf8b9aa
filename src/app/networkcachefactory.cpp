/*
 * Hands QML a network manager whose replies are each watched by PictureDownloadLimit and whose
 * responses go through a disk cache in the "images" folder of the cache location. The cache is
 * created as the manager's child, so it lives and dies with the manager the engine asks for.
 */
#include "networkcachefactory.h"

#include "core/picturedownloadlimit.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {

// The UI loads pictures through this manager; each is kept within the limit.
class PictureNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        // The base class builds the reply, and the limit is attached before the reply is returned,
        // so no data arrives unwatched.
        QNetworkReply *reply
            = QNetworkAccessManager::createRequest(operation, request, outgoingData);
        PictureDownloadLimit::watch(reply);
        return reply;
    }
};

} // namespace

QString NetworkCacheFactory::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/images");
}

QNetworkAccessManager *NetworkCacheFactory::create(QObject *parent)
{
    auto *manager = new PictureNetworkAccessManager(parent);
    // Parented to the manager, so deleting the manager deletes the cache.
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(cacheDirectory());
    cache->setMaximumCacheSize(maximumCacheSize);
    manager->setCache(cache);
    return manager;
}
