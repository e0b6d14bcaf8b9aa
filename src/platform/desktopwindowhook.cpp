/*
 * Keeps a shown window topmost, unfocusable and tool-styled: natively on Windows on every call,
 * elsewhere through Qt flags only when some are missing.
 */
#include "desktopwindowhook.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void DesktopWindowHook::apply(QWindow *window)
{
    if (!window || !window->isVisible())
        return;
#ifdef Q_OS_WIN
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // Reading the extended style first keeps its existing bits; only the two new ones are ORed in.
    const LONG style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, style | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
#else
    const Qt::WindowFlags wanted
        = Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::Tool;
    if ((window->flags() & wanted) != wanted) {
        // Changing flags re-creates the native window, which hides it; show it again.
        window->setFlags(window->flags() | wanted);
        window->show();
    }
#endif
}
