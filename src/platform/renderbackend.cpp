#include "renderbackend.h"

#include "core/logging.h"

#include <QQuickWindow>

#ifndef Q_OS_WIN
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

bool RenderBackend::isSoftwareRasterizer(const QByteArray &glRenderer)
{
    const QByteArray renderer = glRenderer.toLower();
    for (const char *name : { "llvmpipe", "softpipe", "software rasterizer", "swiftshader",
                              "microsoft basic render" }) {
        if (renderer.contains(name))
            return true;
    }
    return false;
}

void RenderBackend::choose()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")
        || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
#ifdef Q_OS_WIN
        // Direct3D, the default there, brings its own fallback adapter.
#else
    QOpenGLContext context;
    if (!context.create())
        return;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return;
    const QByteArray renderer(
        reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    if (isSoftwareRasterizer(renderer)) {
        qCInfo(lcPlatform) << "OpenGL is drawn by the CPU (" << renderer
                           << "): using the software renderer";
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
#endif
}
