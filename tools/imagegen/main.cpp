// Builds the program's pictures: outline icons rasterised from the icon set
// and the pictures drawn here (cover, program and tray icons, logo, playing
// animation). Exits non-zero, naming the cause, when anything is missing.
#include "artwork.h"
#include "contactsheet.h"
#include "gifwriter.h"
#include "iconrasterizer.h"
#include "icowriter.h"

#include <cstdio>
#include <memory>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// Edge length in pixels of every rasterised outline icon.
constexpr int iconSize = 48;

// Always returns false, so callers can write "return fail(...)".
bool fail(const QString &message)
{
    std::fprintf(stderr, "mirelo_imagegen: %s\n", qPrintable(message));
    return false;
}

bool saveBytes(const QString &path, const QByteArray &data)
{
    // Empty data counts as a failure, which catches encoders that signal bad input by returning an
    // empty array.
    if (data.isEmpty())
        return fail(QStringLiteral("nothing to write for %1").arg(path));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool saveImage(const QString &path, const QImage &image, int quality = -1)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(path));
    // The format comes from the file suffix, so "touxi.jpg" is written as jpg. A quality of -1
    // keeps the writer's default.
    QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
    writer.setQuality(quality);
    if (!writer.write(image) || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
    return true;
}

bool generateIcons(const QString &table, const QString &iconDir, const QDir &out)
{
    QString error;
    const QList<IconEntry> entries = IconRasterizer::readTable(table, &error);
    // readTable returns an empty list both on error (error set) and for a table holding only
    // blanks and comments. Whether error is empty tells the two cases apart.
    if (entries.isEmpty())
        return fail(error.isEmpty() ? QStringLiteral("icon table %1 is empty").arg(table) : error);
    for (const IconEntry &entry : entries) {
        // Table sources are relative to the icon folder.
        const QString source = QDir(iconDir).filePath(entry.source);
        if (!QFileInfo::exists(source))
            return fail(QStringLiteral("icon %1 for %2 is missing from %3 (is the icon package "
                                       "installed?)")
                            .arg(entry.source, entry.picture, iconDir));
        // error is reused from readTable; render writes to it only on failure.
        const QImage image = IconRasterizer::render(source, iconSize, &error);
        if (image.isNull())
            return fail(error);
        if (!saveImage(out.filePath(entry.picture), image))
            return false;
    }
    return true;
}

// Stops at the first file that cannot be written, so later files are not produced.
bool generateArtwork(const QDir &out)
{
    if (!saveImage(out.filePath(QStringLiteral("touxi.jpg")), Artwork::defaultCover(600), 92))
        return false;
    if (!saveImage(out.filePath(QStringLiteral("qovicon.png")), Artwork::brandMark(128, true)))
        return false;
    if (!saveImage(out.filePath(QStringLiteral("tray_icon_mac.png")),
                   Artwork::brandMark(64, false)))
        return false;
    QList<QImage> iconSizes;
    // IcoWriter stores the 256 size as 0 in its directory byte.
    for (int size : { 256, 128, 64, 48, 32, 24, 16 })
        iconSizes.append(Artwork::brandMark(size, false));
    if (!saveBytes(out.filePath(QStringLiteral("radeveve.ico")), IcoWriter::encode(iconSizes)))
        return false;
    return saveBytes(out.filePath(QStringLiteral("isplaying.gif")),
                     GifWriter::encode(Artwork::playingFrames(64, 24), 5));
}

// The program's icon for the desktop's hicolor theme: <size>x<size>/apps/<name>.png.
bool generateAppIcons(const QDir &themeDir, const QString &name)
{
    // mkpath also succeeds when the folder already exists, so repeated runs overwrite the icons in
    // place.
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!themeDir.mkpath(folder))
            return fail(QStringLiteral("cannot create %1").arg(themeDir.filePath(folder)));
        if (!saveImage(themeDir.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png")),
                       Artwork::brandMark(size, false)))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only the overview draws text and needs a GUI application (without a screen).
    bool sheet = false;
    // The arguments are scanned by hand before any application object exists, because which
    // application class to build depends on them. The prefix test also matches "--sheet=file".
    for (int i = 1; i < argc; ++i)
        sheet = sheet || qstrncmp(argv[i], "--sheet", 7) == 0;
    // A platform already chosen in the environment is kept.
    if (sheet && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // holder owns whichever application was built; app is used from here on without caring which
    // one it is.
    std::unique_ptr<QCoreApplication> holder(sheet ? new QGuiApplication(argc, argv)
                                                   : new QCoreApplication(argc, argv));
    QCoreApplication &app = *holder;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the program's pictures."));
    parser.addHelpOption();
    const QCommandLineOption tableOption(
        QStringLiteral("table"), QStringLiteral("Picture-to-icon table."), QStringLiteral("file"));
    const QCommandLineOption iconsOption(QStringLiteral("icons"),
                                         QStringLiteral("The icon set's svg folder."),
                                         QStringLiteral("folder"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Folder receiving the pictures."),
                                       QStringLiteral("folder"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("Write an overview of the pictures in "
                                                        "--out to this PNG instead."),
                                         QStringLiteral("file"));
    const QCommandLineOption appIconsOption(
        QStringLiteral("app-icons"),
        QStringLiteral("Write only the program's icon in every size of the hicolor theme "
                       "under this folder, named --app-icon-name."),
        QStringLiteral("folder"));
    const QCommandLineOption appIconNameOption(QStringLiteral("app-icon-name"),
                                               QStringLiteral("The icon's name."),
                                               QStringLiteral("name"), QStringLiteral("mirelo"));
    parser.addOptions(
        { tableOption, iconsOption, outOption, sheetOption, appIconsOption, appIconNameOption });
    parser.process(app);

    // --app-icons takes precedence over every other option, and nothing else is generated.
    if (parser.isSet(appIconsOption))
        return generateAppIcons(QDir(parser.value(appIconsOption)), parser.value(appIconNameOption))
            ? 0
            : 1;

    // Usage errors exit with 2; failures while generating exit with 1.
    if (!parser.isSet(outOption)) {
        fail(QStringLiteral("--out is required"));
        return 2;
    }
    const QDir out(parser.value(outOption));

    // --sheet only reads the pictures already in --out, so --table and --icons are not needed for
    // it.
    if (parser.isSet(sheetOption))
        return saveImage(parser.value(sheetOption), ContactSheet::render(out.path())) ? 0 : 1;

    if (!parser.isSet(tableOption) || !parser.isSet(iconsOption)) {
        fail(QStringLiteral("--table and --icons are required"));
        return 2;
    }
    // mkpath succeeds for an existing folder too.
    if (!QDir().mkpath(out.path())) {
        fail(QStringLiteral("cannot create %1").arg(out.path()));
        return 1;
    }
    // Icons are generated first; if any icon fails, the artwork is not generated.
    if (!generateIcons(parser.value(tableOption), parser.value(iconsOption), out)
        || !generateArtwork(out))
        return 1;
    return 0;
}
