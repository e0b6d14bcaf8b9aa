/*
 * Checks the cover colour: dominantColorOf on made-up images, with #FF6B6B when no pixel is
 * usable, and the HSV adjustment of the average. Through PlayerTestPeer, covers from resources, a
 * local HTTP server and local files change the colour only when a picture decodes. A late answer
 * for an older cover is ignored. PictureDownloadLimit aborts a reply whose announced or received
 * size passes maximumBytes.
 */
#include "core/picturedownloadlimit.h"
#include "player/covercolor.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "playertestpeer.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

// The cover's dominant colour: the pixel filter and HSV adjustment, and the
// three kinds of cover address.
class TestCoverColor : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void dominantColorOf_data();
    void dominantColorOf();
    void coverSources_data();
    void coverSources();
    void lateAnswerForOlderCoverIsDropped();
    void oversizedCoverIsRefused_data();
    void oversizedCoverIsRefused();

private:
    static QImage filled(int width, int height, const QColor &color)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestCoverColor::dominantColorOf_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("name");
    // Built from HSV rather than from the input colour, so the check covers the adjustment; nameOf
    // is compared in the same uppercase form.
    const QString blue = QColor::fromHsv(210, 220, 183).name().toUpper();
    // No image, black, white and very dark grey leave no usable pixels and give the fallback
    // colour.
    QTest::addRow("no image") << QImage() << "#FF6B6B";
    QTest::addRow("black") << filled(40, 40, Qt::black) << "#FF6B6B";
    QTest::addRow("white") << filled(40, 40, Qt::white) << "#FF6B6B";
    QTest::addRow("just too dark") << filled(10, 10, QColor(20, 20, 20)) << "#FF6B6B";
    // A plain grey is kept, not refused, and comes out brighter: 128 becomes 0x9E, that is 158.
    QTest::addRow("grey 128") << filled(64, 64, QColor(128, 128, 128)) << "#9E9E9E";
    QTest::addRow("average 51,102,153") << filled(50, 50, QColor(51, 102, 153)) << blue;
    // A 1200 by 800 cover gives the same colour as a 50 by 50 one.
    QTest::addRow("large cover") << filled(1200, 800, QColor(51, 102, 153)) << blue;
    // Black rows at the top and white rows at the bottom must not shift the result.
    QImage mixed = filled(50, 50, QColor(51, 102, 153));
    QPainter painter(&mixed);
    painter.fillRect(0, 0, 50, 10, Qt::black);
    painter.fillRect(0, 40, 50, 10, Qt::white);
    painter.end();
    QTest::addRow("dark and light pixels left out") << mixed << blue;
    // A checkerboard 10 below and 10 above (51,102,153) averages back to it, for example (41+61)/2
    // = 51, so the same blue is expected.
    QImage averaged(50, 50, QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            averaged.setPixelColor(x, y, (x + y) % 2 ? QColor(41, 92, 143) : QColor(61, 112, 163));
    QTest::addRow("average of two colours") << averaged << blue;
}

void TestCoverColor::dominantColorOf()
{
    QFETCH(QImage, image);
    QFETCH(QString, name);
    QCOMPARE(CoverColor::nameOf(CoverColor::dominantColorOf(image)), name);
}

void TestCoverColor::coverSources_data()
{
    // Rows starting with "/" become server addresses; "file" and "textfile" become files in the
    // cache folder.
    QTest::addColumn<QString>("cover");
    QTest::addColumn<bool>("changes");
    QTest::addRow("resource") << "qrc:/test/cover.png" << true;
    QTest::addRow("missing resource") << "qrc:/test/none.png" << false;
    QTest::addRow("network image") << "/cover.png" << true;
    QTest::addRow("network, not an image") << "/page.html" << false;
    QTest::addRow("network, not found") << "/missing.png" << false;
    QTest::addRow("network, unfollowed redirect") << "/moved.png" << false;
    QTest::addRow("local file") << "file" << true;
    QTest::addRow("local file, not an image") << "textfile" << false;
    QTest::addRow("empty address") << "" << false;
}

void TestCoverColor::coverSources()
{
    QFETCH(QString, cover);
    QFETCH(bool, changes);
    const QImage image = filled(30, 30, QColor(51, 102, 153));
    StreamingHttpServer server;
    StreamingHttpServer::Route route;
    route.contentType = "image/png";
    route.body = TestSupport::pngBytes(image);
    server.setRoute("/cover.png", route);
    // A picture in the body of a redirect without a Location is no answer.
    route.status = 300;
    server.setRoute("/moved.png", route);
    route.status = 200;
    route.contentType = "text/html";
    route.body = "<html>no</html>";
    server.setRoute("/page.html", route);
    if (cover.startsWith('/'))
        cover = server.url(cover);
    if (cover == "file") {
        cover = m_cache->filePath("cover.png");
        QVERIFY(image.save(cover));
    } else if (cover == "textfile") {
        // Named .jpg but holding text, so the suffix alone does not make it a picture.
        cover = m_cache->filePath("cover.jpg");
        QFile file(cover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }

    PlayerTestPeer player;
    QSignalSpy changed(&player, &PlaylistManager::dominantColorChanged);
    player.updateDominantColor(cover);
    const QString expected
        = changes ? QColor::fromHsv(210, 220, 183).name().toUpper() : QStringLiteral("#FF6B6B");
    if (changes) {
        QTRY_COMPARE(changed.count(), 1);
    } else {
        // A colour that must not change announces nothing: only time shows it.
        QTest::qWait(cover.startsWith("http") ? 500 : 50);
        QCOMPARE(changed.count(), 0);
    }
    QCOMPARE(player.dominantColor(), expected);
}

void TestCoverColor::lateAnswerForOlderCoverIsDropped()
{
    StreamingHttpServer server;
    StreamingHttpServer::Route route;
    route.contentType = "image/png";
    route.body = TestSupport::pngBytes(filled(30, 30, QColor(200, 40, 40)));
    // The reply stops after 10 bytes until released, keeping the older request in flight.
    route.holdAt = 10;
    server.setRoute("/old.png", route);
    const QString current = m_cache->filePath("current.png");
    QVERIFY(filled(30, 30, QColor(51, 102, 153)).save(current));

    PlayerTestPeer player;
    QSignalSpy changed(&player, &PlaylistManager::dominantColorChanged);
    player.updateDominantColor(server.url("/old.png"));
    // Waits until the request has reached the server, so the newer cover really comes while it is
    // pending.
    QTRY_COMPARE(server.requestCount("/old.png"), 1);
    // A local file is handled at once: the count is checked without waiting.
    player.updateDominantColor(current);
    QCOMPARE(changed.count(), 1);
    // The released red picture must not replace the colour of the newer cover.
    server.release("/old.png");
    // The released reply would be handled within moments; nothing marks that
    // it was dropped.
    QTest::qWait(300);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(player.dominantColor(), QColor::fromHsv(210, 220, 183).name().toUpper());

    // An empty address keeps the colour of the song before.
    player.updateDominantColor(QString());
    QCOMPARE(player.dominantColor(), QColor::fromHsv(210, 220, 183).name().toUpper());
}

void TestCoverColor::oversizedCoverIsRefused_data()
{
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<bool>("refused");
    // 4 MiB of padding past the limit, so both the announced size and the bytes received pass it.
    const qint64 beyond = PictureDownloadLimit::maximumBytes + 4 * 1024 * 1024;
    QTest::addRow("length announced beyond the limit") << true << beyond << true;
    QTest::addRow("no length, bytes beyond the limit") << false << beyond << true;
    QTest::addRow("within the limit") << false << qint64(1024 * 1024) << false;
}

void TestCoverColor::oversizedCoverIsRefused()
{
    QFETCH(bool, sendLength);
    QFETCH(qint64, padding);
    QFETCH(bool, refused);
    // A valid picture, followed by bytes its decoder ignores.
    StreamingHttpServer server;
    StreamingHttpServer::Route route;
    route.contentType = "image/png";
    route.body
        = TestSupport::pngBytes(filled(30, 30, QColor(51, 102, 153))) + QByteArray(padding, '\0');
    route.sendLength = sendLength;
    // 256 KiB chunks let the received size pass the limit while the reply is still arriving.
    route.chunkSize = 256 * 1024;
    server.setRoute("/huge.png", route);

    QNetworkAccessManager network;
    CoverColor cover(&network);
    QSignalSpy found(&cover, &CoverColor::colorFound);
    bool finished = false;
    bool exceeded = false;
    // The network manager reports every finished reply, so the test can ask PictureDownloadLimit
    // whether this one hit the limit.
    connect(&network, &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
        finished = true;
        exceeded = PictureDownloadLimit::wasExceeded(reply);
    });
    cover.request(server.url("/huge.png"));
    QTRY_VERIFY(finished);
    QCOMPARE(exceeded, refused);
    if (refused) {
        // A refused cover never reaches decoding, so no colour is found.
        QCOMPARE(found.count(), 0);
    } else {
        QTRY_COMPARE(found.count(), 1);
    }
}

MIRELO_PLAYER_TEST_MAIN(TestCoverColor)
#include "tst_covercolor.moc"
