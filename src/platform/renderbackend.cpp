/*
 * Decides before the Qt Quick scene starts whether to draw with the software renderer. choose()
 * leaves any backend set in the environment to Qt, switches to software when the platform,
 * variables or missing graphics devices rule out hardware, reuses a saved answer for the same
 * driver identity, and otherwise runs a probe process, reading the renderer line and exit codes
 * that printRendererName() produces. A probe that fails or hangs forces software without saving.
 */
#include "renderbackend.h"

#include "appsettings.h"
#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickWindow>

#include <cstdio>

#ifndef Q_OS_WIN
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

namespace {

// Accepts "1", "true", "yes" or "y" in any case and spacing; " YES " counts, "on" does not.
bool isTrue(const QString &value)
{
    const QString lower = value.trimmed().toLower();
    return lower == QLatin1String("1") || lower == QLatin1String("true")
        || lower == QLatin1String("yes") || lower == QLatin1String("y");
}

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line, as Latin-1, trimmed; an unreadable file gives an empty string.
    return QString::fromLatin1(file.readLine()).trimmed();
}

void useSoftwareRenderer(const QString &why)
{
    qCInfo(lcPlatform).noquote() << "Software renderer:" << why;
    // Must run before the first QQuickWindow is created to take effect.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace

bool RenderBackend::isSoftwareRasterizer(const QByteArray &glRenderer)
{
    // Matched as lowercase substrings, so a name like "Mesa LLVMpipe" counts.
    const QByteArray renderer = glRenderer.toLower();
    for (const char *name : { "llvmpipe", "softpipe", "software rasterizer", "swiftshader",
                              "microsoft basic render" }) {
        if (renderer.contains(name))
            return true;
    }
    return false;
}

bool RenderBackend::softwareOnly(const Machine &machine)
{
    for (const char *platform : { "offscreen", "minimal", "vnc", "linuxfb" }) {
        if (machine.platform == QLatin1String(platform))
            return true;
    }
    const QProcessEnvironment &environment = machine.environment;
    if (isTrue(environment.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"))))
        return true;
    const QString gallium = environment.value(QStringLiteral("GALLIUM_DRIVER")).toLower();
    if (gallium == QLatin1String("llvmpipe") || gallium == QLatin1String("softpipe")
        || gallium == QLatin1String("swr"))
        return true;
    if (environment.value(QStringLiteral("MESA_LOADER_DRIVER_OVERRIDE"))
            .contains(QLatin1String("swrast")))
        return true;
#ifdef Q_OS_LINUX
    // Mesa draws through a render node; NVIDIA's own driver may have none.
    const QDir devices(machine.deviceFolder);
    // True only when the device folder has neither a dri/renderD* node nor an nvidia* node; System
    // is needed because device nodes are not regular files.
    return QDir(devices.filePath(QStringLiteral("dri")))
               .entryList({ QStringLiteral("renderD*") }, QDir::System | QDir::Files)
               .isEmpty()
        && devices.entryList({ QStringLiteral("nvidia*") }, QDir::System | QDir::Files).isEmpty();
#else
    return false;
#endif
}

QString RenderBackend::driverIdentity(const Machine &machine)
{
    // The platform, the display variables, each render node's driver, vendor and device ids in
    // name order, and the nvidia* nodes, joined by spaces; a new GPU or driver gives a new
    // identity and a fresh probe.
    QStringList parts { machine.platform };
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY" })
        parts.append(machine.environment.value(QString::fromLatin1(name)));
    const QDir drm(machine.drmFolder);
    for (const QString &node :
         drm.entryList({ QStringLiteral("renderD*") },
                       QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = drm.filePath(node + QStringLiteral("/device"));
        // Each node adds "renderD128=<driver>:<vendor>:<device>", the driver being the last part
        // of the driver link's target, with an empty field where a file is missing.
        parts.append(node + QLatin1Char('=')
                     + QFileInfo(device + QStringLiteral("/driver"))
                           .symLinkTarget()
                           .section(QLatin1Char('/'), -1)
                     + QLatin1Char(':') + firstLine(device + QStringLiteral("/vendor"))
                     + QLatin1Char(':') + firstLine(device + QStringLiteral("/device")));
    }
    const QDir devices(machine.deviceFolder);
    parts.append(
        devices.entryList({ QStringLiteral("nvidia*") }, QDir::System | QDir::Files, QDir::Name));
    return parts.join(QLatin1Char(' '));
}

bool RenderBackend::choose(AppSettings *settings, const Machine &machine)
{
    // A backend chosen through these variables is left to Qt, with no probe.
    if (machine.environment.contains(QStringLiteral("QT_QUICK_BACKEND"))
        || machine.environment.contains(QStringLiteral("QSG_RHI_BACKEND")))
        return false;
#ifdef Q_OS_WIN
    // Direct3D, the default there, brings its own fallback adapter.
    Q_UNUSED(settings)
    return false;
#else
    if (softwareOnly(machine)) {
        useSoftwareRenderer(QStringLiteral("no graphics device, or a software driver asked for"));
        return true;
    }
    if (machine.probeProgram.isEmpty())
        return false;
    const QString identity = driverIdentity(machine);
    // A saved answer for the same identity skips the probe; its flag alone decides.
    if (settings->rendererDriver() == identity) {
        if (!settings->softwareRenderer())
            return false;
        useSoftwareRenderer(QStringLiteral("OpenGL is drawn by the CPU here"));
        return true;
    }

    QProcess probe;
    probe.setProcessEnvironment(machine.environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(machine.probeProgram, { QString::fromLatin1(probeArgument) });
    // Bounded by probeTimeoutMs; a hung child is killed and reaped so it leaves no process behind.
    const bool finished = probe.waitForFinished(probeTimeoutMs);
    if (!finished) {
        probe.kill();
        probe.waitForFinished();
    }
    const QByteArray renderer = probe.readAllStandardOutput().trimmed();
    qCInfo(lcPlatform) << "Renderer probe:" << renderer << "exit" << probe.exitCode();
    // Exit codes 0 and probeNoContext are answers; a crash, timeout or any other code is not, and
    // nothing is saved.
    if (!finished || probe.exitStatus() != QProcess::NormalExit
        || (probe.exitCode() != 0 && probe.exitCode() != probeNoContext)) {
        // Whatever broke the child would break this process too; asked again
        // at the next start.
        useSoftwareRenderer(QStringLiteral("the OpenGL probe did not answer"));
        return true;
    }
    const bool software = probe.exitCode() == probeNoContext || isSoftwareRasterizer(renderer);
    settings->setRendererAnswer(identity, software);
    if (software)
        useSoftwareRenderer(
            QStringLiteral("OpenGL is drawn by the CPU (%1)").arg(QString::fromUtf8(renderer)));
    return software;
#endif
}

int RenderBackend::printRendererName()
{
#ifdef Q_OS_WIN
    return probeNoContext;
#else
    QOpenGLContext context;
    // No context or no current surface returns probeNoContext, which choose() treats as software.
    if (!context.create())
        return probeNoContext;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return probeNoContext;
    const char *renderer
        = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Prints the name and a newline to stdout, which choose() reads and trims; a null name prints
    // an empty line.
    std::fputs(renderer ? renderer : "", stdout);
    std::fputc('\n', stdout);
    context.doneCurrent();
    return 0;
#endif
}
