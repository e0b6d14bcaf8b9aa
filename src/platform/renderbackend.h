#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QString>

class AppSettings;

// The renderer the windows draw with. Where OpenGL is drawn by the CPU (Mesa's
// llvmpipe and the like), every change repaints a whole window; Qt Quick's own
// software renderer repaints only the parts that changed, at a fraction of the
// cost, so it is chosen there. An OpenGL driver, once loaded to ask its name,
// stays mapped for the life of the process (tens of MiB for llvmpipe), so the
// answer comes from the machine where it can, and otherwise from a short child
// process, kept in the settings for the graphics devices it was found with.
class RenderBackend
{
public:
    // The hidden argument that makes the program print the renderer's name.
    static constexpr const char *probeArgument = "--probe-renderer";
    static constexpr int probeTimeoutMs = 10000;

    // Where the decision looks; tests give folders of their own.
    struct Machine
    {
        QString platform = QGuiApplication::platformName();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString deviceFolder = QStringLiteral("/dev");
        QString drmFolder = QStringLiteral("/sys/class/drm");
        // Started with probeArgument to read the renderer's name.
        QString probeProgram;
    };

    static bool isSoftwareRasterizer(const QByteArray &glRenderer);
    // True when the environment names a software driver, the windows go to no
    // screen (offscreen, VNC, ...), or there is no device a GPU driver could
    // draw through.
    static bool softwareOnly(const Machine &machine);
    // The graphics devices and their drivers, and the display: the probe's
    // answer holds while this stays the same.
    static QString driverIdentity(const Machine &machine);

    // Before the first window; true when the software renderer was chosen. An
    // explicit QT_QUICK_BACKEND or QSG_RHI_BACKEND is left as it is.
    static bool choose(AppSettings *settings, const Machine &machine);
    // The child's side: prints the OpenGL renderer's name on standard output.
    // Needs the application object. Exit code 0, or probeNoContext when no
    // OpenGL context could be made.
    static constexpr int probeNoContext = 2;
    static int printRendererName();
};
