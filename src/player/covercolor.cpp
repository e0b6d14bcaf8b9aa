/*
 * Turns a cover into a colour name. request() loads the picture from a resource, an http(s)
 * address or a local file. apply() reduces the decoded image with dominantColorOf and emits the
 * "#RRGGBB" name as colorFound. A generation counter and the one pending reply let only the last
 * requested cover report a colour.
 */
#include "covercolor.h"

#include "core/logging.h"
#include "core/picturedownloadlimit.h"
#include "core/servicereply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

CoverColor::CoverColor(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

QString CoverColor::nameOf(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

QColor CoverColor::dominantColorOf(const QImage &image)
{
    const QColor fallback(fallbackName());
    if (image.isNull())
        return fallback;
    // Scaled to fit 50×50 keeping its shape, so at most 2,500 pixels are averaged. ARGB32 lets
    // each scan line be read as QRgb values. Pixels averaging below 21 or above 234 are skipped,
    // and alpha is not looked at.
    const QImage sample = image.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint64 count = 0;
    for (int y = 0; y < sample.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(sample.constScanLine(y));
        for (int x = 0; x < sample.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            const int brightness = (r + g + b) / 3;
            if (brightness < 21 || brightness > 234)
                continue;
            red += r;
            green += g;
            blue += b;
            ++count;
        }
    }
    if (count == 0)
        return fallback;
    const QColor average(int(red / count), int(green / count), int(blue / count));
    int h = 0;
    int s = 0;
    int v = 0;
    average.getHsv(&h, &s, &v);
    // Example: an average of (100, 60, 60) has saturation 102 and value 100, giving a colour with
    // saturation 152 and value 130.
    return QColor::fromHsv(h, qMin(s + 50, 255), qMin(v + 30, 255));
}

void CoverColor::request(const QString &cover)
{
    // Bumped before the abort, so the aborted reply's finished handler sees an old generation and
    // drops its result.
    ++m_generation;
    if (m_pending) {
        m_pending->abort();
        m_pending = nullptr;
    }
    if (cover.startsWith(QLatin1String("qrc:/"))) {
        // mid(3) drops "qrc", leaving the ":/..." form that QImage loads resources from.
        apply(QImage(cover.mid(3)));
        return;
    }
    if (cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://"))) {
        QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(cover)));
        PictureDownloadLimit::watch(reply);
        m_pending = reply;
        const quint64 generation = m_generation;
        connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
            reply->deleteLater();
            if (generation != m_generation)
                return;
            const ServiceReply answer = ServiceReply::readData(reply);
            if (!answer.isOk()) {
                qCDebug(lcPlayer) << "封面下载失败，保留当前颜色:" << answer.errorText();
                return;
            }
            apply(QImage::fromData(answer.data()));
        });
        return;
    }
    // An empty cover emits nothing, so the current colour stays.
    if (!cover.isEmpty())
        apply(QImage(cover));
}

void CoverColor::apply(const QImage &image)
{
    if (image.isNull()) {
        qCDebug(lcPlayer) << "封面无法解码，保留当前颜色";
        return;
    }
    emit colorFound(nameOf(dominantColorOf(image)));
}
