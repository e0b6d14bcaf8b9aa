#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

class QQmlEngine;

// Once the main window has stayed hidden for a while (the program lives in
// the tray), gives back what the hidden windows hold: the pages the window
// lets go of (its releaseHiddenPages() function), the QML engine's garbage
// and unused components, the scene graphs' resources, pictures no shown item
// uses, and the heap's free memory.
class HiddenTrim : public QObject
{
    Q_OBJECT

public:
    static constexpr int delayMs = 3000;

    HiddenTrim(QWindow *window, QQmlEngine *engine, QObject *parent = nullptr);

signals:
    // After each trim, with whether the heap gave memory back.
    void trimmed(bool heapReleased);

private:
    void trim();
    void releaseHeap();

    QPointer<QWindow> m_window;
    QPointer<QQmlEngine> m_engine;
    QTimer m_delay;
};
