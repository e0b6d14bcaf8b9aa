// Starts the real UI without a screen, with a throw-away cache folder, and
// saves pictures of the main window, every page and every dialog in the dark
// and the light theme: <output>/<name>-<theme>.png, or <name>-<theme>-en.png
// when the interface is in English (MIRELO_LANGUAGE=en).
//
//   mirelo-screenshot [output folder]

#include "app/application.h"
#include "playershots.h"
#include "screenshotrunner.h"
#include "togethershots.h"

#include <cstdio>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QQuickWindow>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Own cache and temp folders: no settings of a real installation are read
    // or written, and a running player does not count as this instance.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    QDir(scratch.path()).mkpath(QStringLiteral("cache"));
    QDir(scratch.path()).mkpath(QStringLiteral("tmp"));
    qputenv("MIRELO_CACHE_DIR", QDir(scratch.path()).filePath(QStringLiteral("cache")).toUtf8());
    qputenv("TMPDIR", QDir(scratch.path()).filePath(QStringLiteral("tmp")).toUtf8());
    // A login made for the pictures stays in the scratch folder: its own
    // settings store and no session bus (so no keyring) of the person running it.
    qputenv("HOME", scratch.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(scratch.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            ("unix:path=" + QDir(scratch.path()).filePath(QStringLiteral("no-bus"))).toUtf8());

    Application::prepareProcess();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString outputPath
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MIRELO_SCREENSHOT_DIR);
    QDir outputDir(outputPath);
    if (!outputDir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outputPath));
        return 1;
    }

    // The listen-together pages talk to a room server of their own.
    RoomServerChild rooms;
    if (!rooms.start()) {
        std::fprintf(stderr, "the room server could not be started\n");
        return 1;
    }

    Application mirelo(app);
    auto *window = qobject_cast<QQuickWindow *>(mirelo.mainWindow());
    if (mirelo.handedOver() || !window) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }

    ScreenshotRunner runner(window, outputDir);
    int failures = runner.run();
    PlayerShots player(runner, qobject_cast<QQuickWindow *>(mirelo.desktopLyricsWindow()));
    failures += player.run();
    TogetherShots together(runner, rooms);
    failures += together.run();
    for (const QString &file : runner.written())
        std::printf("%s\n", qPrintable(file));
    return failures == 0 ? 0 : 1;
}
