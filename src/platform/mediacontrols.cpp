/*
 * Picks the back end at compile time: whatever WindowsMediaControls::create() gives on Windows,
 * MPRIS on Linux only once published, otherwise null.
 */
#include "mediacontrols.h"

#if defined(Q_OS_WIN)
#include "windowsmediacontrols.h"
#elif defined(Q_OS_LINUX)
#include "mprismediacontrols.h"
#endif

std::unique_ptr<MediaControls> MediaControls::create()
{
#if defined(Q_OS_WIN)
    return WindowsMediaControls::create();
#elif defined(Q_OS_LINUX)
    auto controls = std::make_unique<MprisMediaControls>(QDBusConnection::sessionBus());
    if (!controls->isPublished())
        return nullptr;
    return controls;
#else
    return nullptr;
#endif
}
