#pragma once

#include <QDir>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

// Drives the running UI through its pages and dialogs and saves a picture
// of the main window at each step.
class ScreenshotRunner
{
public:
    ScreenshotRunner(QQuickWindow *window, const QDir &outputDir);

    // Returns the number of pictures that could not be taken.
    int run();
    QStringList written() const { return m_written; }

private:
    struct Shot
    {
        QString name;
        QString setUp;
        QString tearDown;
    };

    QList<Shot> shots() const;
    void runScript(const QString &script);
    void settle(int ms);
    bool grab(const QString &name, const QString &theme);

    QPointer<QQuickWindow> m_window;
    QDir m_outputDir;
    QStringList m_written;
};
