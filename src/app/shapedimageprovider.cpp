/*
 * Serves shaped pictures to QML through two image providers that share ShapingRequest. Each id is
 * split into an operation, an argument and a source URL; the picture is loaded, and
 * ImageShaping::apply turns it into the returned image. The asynchronous provider makes one
 * ShapedImageResponse per request. That response loads qrc:, file: and source-less pictures
 * directly, fetches http(s) ones through a network manager kept per loading thread, and emits
 * finished with either an image or an error text. The synchronous provider reads only local
 * pictures and returns the result at once.
 */
#include "shapedimageprovider.h"

#include "core/picturedownloadlimit.h"
#include "core/servicereply.h"
#include "imageshaping.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QThread>
#include <QUrl>

namespace {

// One manager per loading thread, made by the UI's factory and deleted when
// the thread ends.
QNetworkAccessManager *threadManager(QQmlNetworkAccessManagerFactory *factory)
{
    // thread_local gives each loading thread its own manager, created, used and deleted in that
    // thread.
    thread_local QNetworkAccessManager *manager = nullptr;
    if (!manager) {
        manager = factory ? factory->create(nullptr) : new QNetworkAccessManager;
        QNetworkAccessManager *owned = manager;
        // A direct connection runs the cleanup in the ending thread itself, deleting the manager
        // and clearing that thread's slot so a later use makes a new one.
        QObject::connect(
            QThread::currentThread(), &QThread::finished, owned,
            [owned] {
                delete owned;
                manager = nullptr;
            },
            Qt::DirectConnection);
    }
    return manager;
}

class ShapedImageResponse : public QQuickImageResponse
{
public:
    ShapedImageResponse(const QString &id, QSize size, QQmlNetworkAccessManagerFactory *factory)
        : m_request(ShapingRequest::parse(id))
        , m_size(size)
    {
        // The engine listens only once this object has been handed back.
        QMetaObject::invokeMethod(
            this, [this, factory] { start(factory); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override { return m_error; }

    void cancel() override
    {
        // m_reply is a QPointer, so a reply that is already gone is skipped.
        if (m_reply)
            m_reply->abort();
    }

private:
    void start(QQmlNetworkAccessManagerFactory *factory)
    {
        // Operations that need no source picture, and local sources, are shaped at once from
        // loadLocal. finish rejects a null image only when the operation needs a source.
        if (!ImageShaping::needsSource(m_request.operation) || m_request.isLocal())
            return finish(m_request.loadLocal());
        const QString scheme = m_request.source.scheme();
        // Any other scheme ends here without a network request.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return fail(QStringLiteral("unsupported address"));
        m_reply = threadManager(factory)->get(QNetworkRequest(m_request.source));
        // Parented to the response, so the reply is deleted with it.
        m_reply->setParent(this);
        // The factory's managers watch their replies already, a plain one does not.
        if (!factory)
            PictureDownloadLimit::watch(m_reply);
        // Status and body are read through ServiceReply. QImage::fromData detects the picture
        // format from the bytes.
        connect(m_reply, &QNetworkReply::finished, this, [this] {
            const ServiceReply answer = ServiceReply::readData(m_reply);
            if (!answer.isOk())
                return fail(answer.errorText());
            finish(QImage::fromData(answer.data()));
        });
    }

    void finish(const QImage &image)
    {
        if (ImageShaping::needsSource(m_request.operation) && image.isNull())
            return fail(QStringLiteral("not a picture"));
        // The requested size goes to apply, and a null shaping result is reported as its own
        // error.
        m_image = ImageShaping::apply(image, m_request.operation, m_request.argument, m_size);
        if (m_image.isNull())
            return fail(QStringLiteral("cannot shape the picture"));
        emit finished();
    }

    void fail(const QString &error)
    {
        m_error = error;
        // A failure still emits finished; the engine then gets errorString instead of a picture.
        emit finished();
    }

    ShapingRequest m_request;
    QSize m_size;
    QImage m_image;
    QString m_error;
    QPointer<QNetworkReply> m_reply;
};

} // namespace

ShapingRequest ShapingRequest::parse(const QString &id)
{
    // Only the first two slashes separate fields, and section(…, 2) keeps the rest with its
    // slashes before percent-decoding it. "op/arg/qrc%3A%2Fa.png" gives operation "op", argument
    // "arg" and source qrc:/a.png.
    return { id.section(QLatin1Char('/'), 0, 0), id.section(QLatin1Char('/'), 1, 1),
             QUrl(QUrl::fromPercentEncoding(id.section(QLatin1Char('/'), 2).toUtf8())) };
}

bool ShapingRequest::isLocal() const
{
    return source.scheme() == QLatin1String("qrc") || source.isLocalFile();
}

QImage ShapingRequest::loadLocal() const
{
    if (!isLocal())
        return {};
    // A qrc: URL becomes a resource path by prefixing ':' to its path, so qrc:/a.png loads
    // ":/a.png".
    return QImage(source.isLocalFile() ? source.toLocalFile() : QLatin1Char(':') + source.path());
}

ShapedImageProvider::ShapedImageProvider(QQmlNetworkAccessManagerFactory *networkFactory)
    : m_networkFactory(networkFactory)
{
}

QQuickImageResponse *ShapedImageProvider::requestImageResponse(const QString &id,
                                                               const QSize &requestedSize)
{
    // Each call makes a fresh response and passes the factory pointer through, null included.
    return new ShapedImageResponse(id, requestedSize, m_networkFactory);
}

LocalShapedImageProvider::LocalShapedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage LocalShapedImageProvider::requestImage(const QString &id, QSize *size,
                                              const QSize &requestedSize)
{
    const ShapingRequest request = ShapingRequest::parse(id);
    const QImage image = ImageShaping::apply(request.loadLocal(), request.operation,
                                             request.argument, requestedSize);
    // size may be null; when it is given, it receives the shaped image's size.
    if (size)
        *size = image.size();
    return image;
}

void installShapedImageProviders(QQmlEngine *engine, QQmlNetworkAccessManagerFactory *factory)
{
    // The engine takes ownership of both providers.
    engine->addImageProvider(QLatin1String(ShapedImageProvider::providerId),
                             new ShapedImageProvider(factory));
    engine->addImageProvider(QLatin1String(LocalShapedImageProvider::providerId),
                             new LocalShapedImageProvider);
}
