/*
 * Waits for the watched main window to stay hidden for delayMs, then frees what hidden windows and
 * the QML engine hold, and afterwards hands the heap's free memory back. Showing the window again
 * within the delay cancels the pending trim. The window and engine are held weakly, so either may
 * be gone by the time the timer fires.
 */
#include "hiddentrim.h"

#include "core/logging.h"
#include "platform/heaptrim.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QQuickWindow>

HiddenTrim::HiddenTrim(QWindow *window, QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_engine(engine)
{
    // Single-shot, so every hide starts one countdown, and a hide during a countdown restarts it.
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    connect(&m_delay, &QTimer::timeout, this, &HiddenTrim::trim);
    if (m_window) {
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible)
                m_delay.stop();
            else
                m_delay.start();
        });
        // A window that is already hidden at construction sends no visibleChanged, so the
        // countdown starts here.
        if (!m_window->isVisible())
            m_delay.start();
    }
}

void HiddenTrim::trim()
{
    // Checked again, because the window may have been shown and hidden in ways the timer did not
    // see, or destroyed.
    if (!m_window || m_window->isVisible())
        return;
    // The function is optional, so it is called only when the window's meta-object has it. This
    // avoids a failed invokeMethod.
    if (m_window->metaObject()->indexOfMethod("releaseHiddenPages()") >= 0)
        QMetaObject::invokeMethod(m_window, "releaseHiddenPages");
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Only hidden Qt Quick windows give up their scene graph resources, so a visible one keeps
        // drawing.
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && !quick->isVisible())
            quick->releaseResources();
    }
    QPixmapCache::clear();
    if (m_engine) {
        m_engine->collectGarbage();
        m_engine->trimComponentCache();
    }
    // After the objects let go above have been deleted.
    QMetaObject::invokeMethod(this, &HiddenTrim::releaseHeap, Qt::QueuedConnection);
}

void HiddenTrim::releaseHeap()
{
    // Runs from the event loop, a queued call after trim(), and reports through trimmed() whether
    // the heap shrank.
    const bool released = HeapTrim::releaseFreeMemory();
    qCDebug(lcApp) << "Hidden in the tray: memory trimmed, heap given back:" << released;
    emit trimmed(released);
}
