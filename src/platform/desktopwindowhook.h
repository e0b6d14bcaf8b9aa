#pragma once

class QWindow;

// Keeps the desktop-lyrics window above others, never taking focus and
// absent from the taskbar.
class DesktopWindowHook
{
public:
    // Called each time the window becomes visible.
    static void apply(QWindow *window);
};
