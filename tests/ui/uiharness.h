#pragma once

#include "logcapture.h"

#include <memory>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class Application;

// Starts the real application (every controller, the main window, the
// desktop-lyrics window and the tray) with its own cache and temp folders,
// and gives tests a way to reach the window's objects and to see every
// warning the QML engine printed.
class UiHarness
{
public:
    UiHarness();
    ~UiHarness();

    // Call once from initTestCase(), before start(), with the service base
    // to use (an unreachable one when the test needs no service).
    void prepare(const QString &serviceBase);
    bool start();

    QString cacheDir() const { return m_cache.path(); }
    Application *application() const { return m_app.get(); }
    QQuickWindow *window() const;

    // Runs a script in the main window's scope (ids root, leftrect, loginPopup,
    // ..., the singletons BasicConfig and AppTheme and the controllers).
    QVariant eval(const QString &script, QString *error = nullptr) const;
    QObject *object(const QString &script) const;
    QObject *find(const QString &objectName) const;
    QQuickItem *findItem(const QString &objectName) const;

    // Warnings and errors of the QML engine, of bindings and of scripts.
    QStringList qmlWarnings() const;
    void clearLog();

    // Presses and releases the left button on the item's centre (or at a
    // point of the window).
    void click(QQuickItem *item) const;
    void clickAt(const QPointF &windowPos) const;

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_cache;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<Application> m_app;
};
