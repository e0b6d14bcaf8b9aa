// The pictures compiled in under qrc:/image/: every address the UI documents
// and the program use resolves to a readable picture of the expected kind.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void referencedPicturesLoad_data();
    void referencedPicturesLoad();
    void glyphsAreWhiteOnTransparency_data();
    void glyphsAreWhiteOnTransparency();
    void programIconHoldsSeveralSizes();
    void playingAnimationLoops();
    void defaultCoverIsOpaque();
};

namespace {

// Every "qrc:/image/..." or ":/image/..." address in the UI documents and the
// program's sources.
QSet<QString> referencedNames()
{
    // The pattern matches both address forms, because qrc:/image/ contains :/image/; the capture
    // stops at the first character that is not a letter, digit, underscore, dot or dash, so a
    // closing quote ends the name.
    const QRegularExpression address(QStringLiteral(":/image/([A-Za-z0-9_.\\-]+)"));
    QSet<QString> names;
    // Only the resources and src folders under the source root are scanned, recursively, for QML,
    // JS and C++ files.
    const QString root = TestSupport::sourceDir();
    const QStringList folders
        = { root + QStringLiteral("/resources"), root + QStringLiteral("/src") };
    for (const QString &folder : folders) {
        QDirIterator it(folder,
                        { QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"),
                          QStringLiteral("*.h") },
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened is skipped rather than failing the scan.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = address.globalMatch(text);
            while (matches.hasNext())
                names.insert(matches.next().captured(1));
        }
    }
    return names;
}

// The pictures the pages are laid out around, whether or not a document
// already refers to them.
const QStringList expectedNames = {
    QStringLiteral("addlove.png"),
    QStringLiteral("addplaylist.png"),
    QStringLiteral("close-circle_line.png"),
    QStringLiteral("delete_line.png"),
    QStringLiteral("fullscreen-exit_line.png"),
    QStringLiteral("fullscreen_line.png"),
    QStringLiteral("geci.png"),
    QStringLiteral("isplaying.gif"),
    QStringLiteral("jingxuan_xuanzhong.png"),
    QStringLiteral("left_line.png"),
    QStringLiteral("liebiao.png"),
    QStringLiteral("lock_close.png"),
    QStringLiteral("lock_open.png"),
    QStringLiteral("mail_line.png"),
    QStringLiteral("minus_line.png"),
    QStringLiteral("moon_line.png"),
    QStringLiteral("nextplay.png"),
    QStringLiteral("paused.png"),
    QStringLiteral("play.png"),
    QStringLiteral("playnow.png"),
    QStringLiteral("qovicon.png"),
    QStringLiteral("radeveve.ico"),
    QStringLiteral("search_line.png"),
    QStringLiteral("setting_line.png"),
    QStringLiteral("shenying.png"),
    QStringLiteral("shoucang.png"),
    QStringLiteral("shuaxin.png"),
    QStringLiteral("sun_line.png"),
    QStringLiteral("touxi.jpg"),
    QStringLiteral("tray_icon_mac.png"),
    QStringLiteral("upplay.png"),
    QStringLiteral("user_line.png"),
    QStringLiteral("xiazai.png"),
    QStringLiteral("yinle.png"),
    QStringLiteral("zuijinbofang.png"),
};

// These names are exempt from glyphsAreWhiteOnTransparency; three of them get checks of their own
// further down, and the other two only the load check.
const QSet<QString> drawnNames = { QStringLiteral("isplaying.gif"), QStringLiteral("qovicon.png"),
                                   QStringLiteral("radeveve.ico"), QStringLiteral("touxi.jpg"),
                                   QStringLiteral("tray_icon_mac.png") };

} // namespace

void TestImages::referencedPicturesLoad_data()
{
    QTest::addColumn<QString>("name");
    QSet<QString> names = referencedNames();
    // If the scan came back empty, for instance because the source root was wrong, the rows would
    // rest on expectedNames alone; requiring the program icon's address makes that case fail.
    QVERIFY2(names.contains(QStringLiteral("radeveve.ico")),
             "the source scan found none of the program's own addresses");
    for (const QString &name : expectedNames)
        names.insert(name);
    // QSet iteration order is unspecified, so the names are sorted to keep the row order stable
    // from run to run.
    QStringList sorted = names.values();
    sorted.sort();
    for (const QString &name : sorted)
        QTest::addRow("%s", qPrintable(name)) << name;
}

void TestImages::referencedPicturesLoad()
{
    QFETCH(QString, name);
    const QString path = QStringLiteral(":/image/") + name;
    // Checking existence first separates a missing resource from one that is present but cannot be
    // decoded, which the next check reports with the reader's error.
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not a resource")));
    QImageReader reader(path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    // 16 px on each side is the smallest size accepted.
    QVERIFY(image.width() >= 16 && image.height() >= 16);
}

void TestImages::glyphsAreWhiteOnTransparency_data()
{
    QTest::addColumn<QString>("name");
    // Rows come from the resources actually present rather than from the expected list, so any
    // newly added picture is checked as a glyph unless it is listed in drawnNames.
    const QStringList present = QDir(QStringLiteral(":/image")).entryList(QDir::Files);
    // There must be at least as many files as expected names, a guard against an empty or sparse
    // resource folder.
    QVERIFY(present.size() >= expectedNames.size());
    for (const QString &name : present) {
        if (!drawnNames.contains(name))
            QTest::addRow("%s", qPrintable(name)) << name;
    }
}

// The pages tint these with a colour overlay, which keeps only the alpha
// channel: anything but a white glyph on a transparent field would show.
void TestImages::glyphsAreWhiteOnTransparency()
{
    QFETCH(QString, name);
    const QImage image
        = QImage(QStringLiteral(":/image/") + name).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    // Glyphs must be square.
    QCOMPARE(image.width(), image.height());
    int inked = 0;
    int clear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only fully transparent pixels count as clear; any pixel with some alpha,
            // semi-transparent edges included, must be pure white.
            if (qAlpha(pixel) == 0) {
                ++clear;
                continue;
            }
            ++inked;
            QVERIFY2(qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255,
                     qPrintable(QStringLiteral("non-white pixel at %1,%2").arg(x).arg(y)));
        }
    }
    // A 24 x 24 glyph has an area of 576, so it needs more than 11 inked pixels (576/50 in integer
    // division) and more than 192 clear ones.
    const int area = image.width() * image.height();
    QVERIFY2(inked > area / 50, "glyph is nearly empty");
    QVERIFY2(clear > area / 3, "glyph has no transparent field");
}

void TestImages::programIconHoldsSeveralSizes()
{
    QImageReader reader(QStringLiteral(":/image/radeveve.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QSet<int> sizes;
    const int count = reader.imageCount();
    // Each embedded image is reached with jumpToImage and must be square and carry alpha.
    for (int i = 0; i < count; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.hasAlphaChannel());
        // Rounded corners: transparent in the corner, opaque in the middle.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        sizes.insert(image.width());
    }
    // Only these five sizes are required; further sizes in the file are allowed.
    for (int size : { 16, 24, 32, 48, 256 })
        QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));

    const QIcon icon(QStringLiteral(":/image/radeveve.ico"));
    QVERIFY(!icon.isNull());
    // The icon must yield a 16-pixel-wide pixmap when 16 x 16 is requested.
    QCOMPARE(icon.pixmap(16, 16).width(), 16);
}

void TestImages::playingAnimationLoops()
{
    QImageReader reader(QStringLiteral(":/image/isplaying.gif"));
    QCOMPARE(reader.format(), QByteArray("gif"));
    QVERIFY(reader.supportsAnimation());
    const int count = reader.imageCount();
    QVERIFY2(count >= 8, qPrintable(QString::number(count)));
    // A loop count of -1 means the animation repeats forever.
    QCOMPARE(reader.loopCount(), -1);

    QList<QImage> frames;
    // Frames are taken by reading in sequence, and after each read the delay until the next frame
    // must be positive.
    while (frames.size() < count) {
        const QImage frame = reader.read();
        QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
        QVERIFY(reader.nextImageDelay() > 0);
        frames.append(frame.convertToFormat(QImage::Format_ARGB32));
    }
    QSet<QByteArray> distinct;
    for (const QImage &frame : frames) {
        QCOMPARE(frame.size(), frames.first().size());
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 0); // shown over covers and rows
        // After conversion to ARGB32 the raw bytes serve as the frame's key, so identical frames
        // collapse into one entry of the set.
        distinct.insert(
            QByteArray(reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes()));
    }
    // At least half of the frames must differ; with 8 frames, 4 distinct ones are needed.
    QVERIFY(distinct.size() >= count / 2);
}

void TestImages::defaultCoverIsOpaque()
{
    const QImage cover(QStringLiteral(":/image/touxi.jpg"));
    QVERIFY(!cover.isNull());
    QCOMPARE(cover.width(), cover.height());
    // Decoded at 600 x 600 for the blurred background of the now-playing page.
    QVERIFY(cover.width() >= 600);
    // With no alpha channel, every pixel of the cover is opaque.
    QVERIFY(!cover.hasAlphaChannel());
}

QTEST_MAIN(TestImages)
#include "tst_images.moc"
