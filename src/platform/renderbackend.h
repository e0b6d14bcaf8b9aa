#pragma once

#include <QByteArray>

// The renderer the windows draw with. Where OpenGL is drawn by the CPU (Mesa's
// llvmpipe and the like), every change repaints a whole window; Qt Quick's own
// software renderer repaints only the parts that changed, at a fraction of the
// cost, so it is chosen there.
class RenderBackend
{
public:
    static bool isSoftwareRasterizer(const QByteArray &glRenderer);
    // Before the first window. An explicit QT_QUICK_BACKEND or QSG_RHI_BACKEND
    // is left as it is.
    static void choose();
};
