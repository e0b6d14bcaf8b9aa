#pragma once

#include <QQuickAsyncImageProvider>
#include <QQuickImageProvider>
#include <QUrl>

class QQmlEngine;
class QQmlNetworkAccessManagerFactory;

// Adds both providers below to the engine; the factory may be null (plain
// network access, no disk cache).
void installShapedImageProviders(QQmlEngine *engine, QQmlNetworkAccessManagerFactory *factory);

// "<operation>/<argument>/<percent-encoded address>": the picture at the
// address shaped once (see ImageShaping::apply); "glow" takes no address.
struct ShapingRequest
{
    QString operation;
    QString argument;
    QUrl source;

    static ShapingRequest parse(const QString &id);
    bool isLocal() const;
    // The picture of a qrc: or file: address; null for any other.
    QImage loadLocal() const;
};

// image://shaped/...: pictures from the network (http, https), loaded and
// shaped off the UI thread.
class ShapedImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerId = "shaped";

    // Network pictures go through managers made by the factory (the UI's
    // disk cache); it must outlive the provider's engine.
    explicit ShapedImageProvider(QQmlNetworkAccessManagerFactory *networkFactory);

    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;

private:
    QQmlNetworkAccessManagerFactory *m_networkFactory;
};

// image://shapedlocal/...: the program's own pictures (qrc:, file:) and the
// drawn ones, ready with the first frame.
class LocalShapedImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerId = "shapedlocal";

    LocalShapedImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
