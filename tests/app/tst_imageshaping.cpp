/*
 * Tests ImageShaping's functions on a fixed 200×100 picture whose left half is black and right
 * half white, then the two image providers. The providers take ids of the form
 * operation/argument/percent-encoded source URL. Most checks read alpha or red at chosen pixels,
 * so each expected value follows from how that picture is cropped and scaled. The network provider
 * runs on a separate thread against a scripted HTTP server.
 */
#include "app/imageshaping.h"
#include "app/networkcachefactory.h"
#include "app/shapedimageprovider.h"
#include "core/picturedownloadlimit.h"
#include "scriptedhttpserver.h"
#include "testsupport.h"

#include <QPainter>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// Shaping pictures once (masks, tints, blur, glow) and loading them for the
// UI through the two image providers.
class TestImageShaping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rounded_data();
    void rounded();
    void tintKeepsShapeInOneColour();
    void iconEdgesStayPremultiplied_data();
    void iconEdgesStayPremultiplied();
    void blurSpreadsAnEdgeAndRoundsCorners();
    void glowFadesToTheEdge();
    void unknownOrBrokenShapingGivesNothing_data();
    void unknownOrBrokenShapingGivesNothing();
    void localProviderShapesProgramPictures();
    void networkProviderShapesOnItsThread_data();
    void networkProviderShapesOnItsThread();

private:
    QImage m_halves; // left half black, right half white, opaque
    QTemporaryDir m_dir;
};

namespace {

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

void TestImageShaping::initTestCase()
{
    // Premultiplied, like the formats the shaping functions return.
    m_halves = QImage(200, 100, QImage::Format_ARGB32_Premultiplied);
    m_halves.fill(Qt::white);
    QPainter(&m_halves).fillRect(0, 0, 100, 100, Qt::black);
    QVERIFY(m_dir.isValid());
    // Test mode moves QStandardPaths locations to test-only directories, so anything cached on
    // disk stays out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestImageShaping::rounded_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("cornerClear");
    QTest::addRow("square corners") << 0.0 << false;
    QTest::addRow("round corners") << 0.1 << true;
    QTest::addRow("circle") << 0.5 << true;
    QTest::addRow("more than a circle is a circle") << 3.0 << true;
}

void TestImageShaping::rounded()
{
    QFETCH(double, fraction);
    QFETCH(bool, cornerClear);
    // A 2:1 picture cropped to a square keeps its middle: both halves show.
    const QImage out = ImageShaping::rounded(m_halves, QSize(80, 80), fraction);
    QCOMPARE(out.size(), QSize(80, 80));
    // Any positive fraction clears the corner pixels; 0 leaves them opaque.
    QCOMPARE(alphaAt(out, 0, 0) == 0, cornerClear);
    QCOMPARE(alphaAt(out, 79, 79) == 0, cornerClear);
    // (0, 40) is the middle of the left edge, inside even the full circle.
    QVERIFY(alphaAt(out, 0, 40) > 0);
    // (10, 10) lies 30√2 ≈ 42.4 from the centre: outside a radius-40 circle but inside a shape
    // with corner radius 8 (0.1 × 80), so it is clear only from 0.5 up; 3.0 behaves like 0.5.
    QCOMPARE(alphaAt(out, 10, 10) == 0, fraction >= 0.5);
    QCOMPARE(alphaAt(out, 40, 40), 255);
    // Scaling to height 80 gives 160×80, and the centred 80 columns come from source x 50 to 150,
    // so the black edge at source x 100 lands at x 40.
    QCOMPARE(qRed(out.pixel(20, 40)), 0);
    QCOMPARE(qRed(out.pixel(60, 40)), 255);
}

void TestImageShaping::tintKeepsShapeInOneColour()
{
    QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter(&icon).fillRect(5, 5, 10, 10, Qt::white);

    // Doubling 20 to 40 places the white square at x 10 to 30, so (2, 2) stays outside and (20,
    // 20) inside. The tint colour replaces the pixel colour, and its alpha of 128 scales the
    // shape's alpha of 255 down to 128.
    const QImage out = ImageShaping::tinted(icon, QSize(40, 40), QColor(255, 0, 0, 128));
    QCOMPARE(out.size(), QSize(40, 40));
    QCOMPARE(alphaAt(out, 2, 2), 0);
    const QColor inside = out.pixelColor(20, 20);
    QCOMPARE(inside.alpha(), 128);
    // pixelColor gives unpremultiplied channels, so red reads 255 despite the alpha of 128.
    QCOMPARE(inside.red(), 255);
    QCOMPARE(inside.green(), 0);
    // No size asked: the icon's own.
    QCOMPARE(ImageShaping::tinted(icon, QSize(), Qt::red).size(), QSize(20, 20));
}

void TestImageShaping::iconEdgesStayPremultiplied_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("size");
    // Tint takes a hex colour without a leading #, and round takes the corner fraction as text.
    QTest::addRow("tint, smaller") << "tint"
                                   << "ff8a80" << 20;
    QTest::addRow("tint, an odd smaller size") << "tint"
                                               << "ff8a80" << 29;
    QTest::addRow("tint, larger") << "tint"
                                  << "ff8a80" << 60;
    QTest::addRow("rounded, an odd smaller size") << "round"
                                                  << "0.2" << 29;
}

// In premultiplied data no colour channel may exceed alpha. The scan counts every pixel that
// breaks this, and odd sizes such as 29 give a scale factor of 29/48, so edge pixels get blended.
void TestImageShaping::iconEdgesStayPremultiplied()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(int, size);
    // An icon as a PNG loads: straight alpha, antialiased edges.
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(QRectF(6.5, 6.5, 35, 35));
    }
    const QImage out = ImageShaping::apply(icon, operation, argument, QSize(size, size));
    // Output is premultiplied whatever the source format.
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    int overflowing = 0;
    for (int y = 0; y < out.height(); ++y) {
        // ARGB32_Premultiplied stores one QRgb per pixel, so a scan line can be read as an array
        // of them.
        const auto *line = reinterpret_cast<const QRgb *>(out.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (qRed(line[x]) > alpha || qGreen(line[x]) > alpha || qBlue(line[x]) > alpha)
                ++overflowing;
        }
    }
    QCOMPARE(overflowing, 0);
}

void TestImageShaping::blurSpreadsAnEdgeAndRoundsCorners()
{
    // Doubling the size puts the black-white edge at x 200. A radius of 20 must leave that pixel
    // between near black and near white (40 to 215), darker to its left and lighter to its right.
    const QImage out = ImageShaping::blurred(m_halves, QSize(400, 200), 20);
    QCOMPARE(out.size(), QSize(400, 200));
    const int middle = qRed(out.pixel(200, 100));
    QVERIFY2(middle > 40 && middle < 215, qPrintable(QString::number(middle)));
    QVERIFY(qRed(out.pixel(150, 100)) < middle && qRed(out.pixel(250, 100)) > middle);
    // A positive radius also clears the corners, while radius 0 leaves the corner opaque.
    QCOMPARE(alphaAt(out, 0, 0), 0);
    QCOMPARE(alphaAt(out, 200, 100), 255);
    QCOMPARE(alphaAt(ImageShaping::blurred(m_halves, QSize(400, 200), 0), 0, 0), 255);
}

void TestImageShaping::glowFadesToTheEdge()
{
    const QImage out = ImageShaping::glow(QSize(100, 100), QColor(0, 0, 255));
    QCOMPARE(out.size(), QSize(100, 100));
    // Alpha falls from the centre outward and reaches zero in the corner.
    QCOMPARE(alphaAt(out, 0, 0), 0);
    QVERIFY(alphaAt(out, 50, 50) > alphaAt(out, 50, 10));
    QVERIFY(alphaAt(out, 50, 10) > alphaAt(out, 50, 1));
    QCOMPARE(qBlue(out.pixel(50, 50)), alphaAt(out, 50, 50)); // premultiplied blue
}

// apply answers every unusable request with a null image: an unknown operation, an argument its
// operation cannot parse, or no source picture.
void TestImageShaping::unknownOrBrokenShapingGivesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("withPicture");
    QTest::addRow("unknown operation") << "sepia"
                                       << "1" << true;
    QTest::addRow("radius not a number") << "round"
                                         << "NaNx" << true;
    QTest::addRow("colour not a colour") << "tint"
                                         << "zzzzzz" << true;
    QTest::addRow("no picture to round") << "round"
                                         << "0.5" << false;
    QTest::addRow("no picture to blur") << "blur"
                                        << "20" << false;
}

void TestImageShaping::unknownOrBrokenShapingGivesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(bool, withPicture);
    QVERIFY(
        ImageShaping::apply(withPicture ? m_halves : QImage(), operation, argument, QSize(50, 50))
            .isNull());
}

void TestImageShaping::localProviderShapesProgramPictures()
{
    // A file URL to a saved copy of the test picture, so the provider reads it as a local picture.
    const QString path = m_dir.filePath(QStringLiteral("cover.png"));
    QVERIFY(m_halves.save(path));
    LocalShapedImageProvider provider;
    QSize size;
    const QString id = QStringLiteral("round/0.5/")
        + QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString()));
    // requestImage reports the produced size through size.
    const QImage circle = provider.requestImage(id, &size, QSize(60, 60));
    QCOMPARE(size, QSize(60, 60));
    QCOMPARE(alphaAt(circle, 0, 0), 0);
    QCOMPARE(alphaAt(circle, 30, 30), 255);

    // A picture compiled into the program, tinted at its own size.
    const QImage tinted = provider.requestImage(
        QStringLiteral("tint/ff0000/")
            + QString::fromLatin1(QUrl::toPercentEncoding("qrc:/image/play.png")),
        &size, QSize());
    QVERIFY(!tinted.isNull());
    QCOMPARE(size, tinted.size());

    // glow needs no source picture, so its id ends right after the colour.
    QVERIFY(provider.requestImage(QStringLiteral("glow/00ff00/"), &size, QSize(30, 30)).size()
            == QSize(30, 30));
    // Only the program's own pictures: a network address gives nothing here.
    QVERIFY(provider
                .requestImage(QStringLiteral("round/0.5/http%3A%2F%2F127.0.0.1%2Fx.png"), &size,
                              QSize(30, 30))
                .isNull());
}

void TestImageShaping::networkProviderShapesOnItsThread_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    // Only a successful reply with image bytes within the download limit loads; every other path
    // must finish with a non-empty error.
    QTest::addRow("a picture") << "/cover.png" << true;
    QTest::addRow("not a picture") << "/notapicture" << false;
    QTest::addRow("missing") << "/missing.png" << false;
    QTest::addRow("a picture in an unfollowed redirect") << "/moved.png" << false;
    QTest::addRow("a picture beyond the size limit") << "/huge.png" << false;
}

void TestImageShaping::networkProviderShapesOnItsThread()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);
    ScriptedHttpServer server;
    ScriptedReply picture;
    picture.body = TestSupport::pngBytes(m_halves);
    picture.contentType = "image/png";
    server.setReply(QStringLiteral("/cover.png"), picture);
    // Qt follows no redirect without a Location: the reply ends without an error.
    picture.status = 300;
    server.setReply(QStringLiteral("/moved.png"), picture);
    picture.status = 200;
    server.setReply(QStringLiteral("/notapicture"), ScriptedReply::json("{}"));
    // Decodable, with bytes after its end that its decoder ignores.
    picture.body += QByteArray(PictureDownloadLimit::maximumBytes + 1024 * 1024, '\0');
    // The padding takes the body 1 MiB past PictureDownloadLimit::maximumBytes while the PNG still
    // decodes, so only the limit can refuse it.
    server.setReply(QStringLiteral("/huge.png"), picture);

    // Declared before the provider, so it is destroyed after it.
    NetworkCacheFactory factory;
    ShapedImageProvider provider(&factory);
    // As in the program, responses are asked for and delivered on the image
    // loading thread.
    QThread loader;
    loader.start();
    // A plain QObject moved to the loader thread serves as the context for invokeMethod, so the
    // lambdas below run on that thread.
    QObject onLoader;
    onLoader.moveToThread(&loader);
    QQuickImageResponse *response = nullptr;
    const QString id = QStringLiteral("round/0.5/")
        + QString::fromLatin1(QUrl::toPercentEncoding(server.baseUrl() + path));
    // BlockingQueuedConnection waits until the lambda has run, so response is set before the spy
    // is made; it needs the loader to be a different thread from the caller.
    QMetaObject::invokeMethod(
        &onLoader, [&] { response = provider.requestImageResponse(id, QSize(40, 40)); },
        Qt::BlockingQueuedConnection);
    QSignalSpy finished(response, &QQuickImageResponse::finished);
    QTRY_COMPARE(finished.count(), 1);
    // A failed load reports its reason through errorString and yields no usable image.
    QCOMPARE(response->errorString().isEmpty(), loads);
    // textureFactory hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    const QImage image = texture ? texture->image() : QImage();
    QCOMPARE(!image.isNull(), loads);
    if (loads) {
        // round with 0.5 at 40×40 makes a circle: clear corner, opaque centre.
        QCOMPARE(image.size(), QSize(40, 40));
        QCOMPARE(alphaAt(image, 0, 0), 0);
        QCOMPARE(alphaAt(image, 20, 20), 255);
    }
    // The response is deleted on the thread that created it, and the loader is told to quit only
    // afterwards.
    QMetaObject::invokeMethod(
        &onLoader, [response] { delete response; }, Qt::BlockingQueuedConnection);
    loader.quit();
    QVERIFY(loader.wait(5000));
}

QTEST_MAIN(TestImageShaping)
#include "tst_imageshaping.moc"
