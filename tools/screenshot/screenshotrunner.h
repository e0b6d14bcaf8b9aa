#pragma once

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

// Drives the running UI through its pages and dialogs and saves a picture
// of the main window at each step.
class ScreenshotRunner
{
public:
    ScreenshotRunner(QQuickWindow *window, const QDir &outputDir);

    // Returns the number of pictures that could not be taken.
    int run();
    QStringList written() const { return m_written; }

    // Runs a script in the main window's scope, or in the document of the
    // item with the object name `scope`, and returns its value.
    QVariant runScript(const QString &script, const QString &scope = {});
    // Lets the event loop run for ms milliseconds.
    void settle(int ms);
    // Saves the window as <name>-<theme>.png, <name>-<theme>-en.png in English.
    bool grab(const QString &name, const QString &theme);
    // Saves a picture as <name>-<theme>.png.
    bool save(const QImage &image, const QString &name, const QString &theme);

private:
    struct Shot
    {
        QString name;
        QString setUp;
        QString tearDown;
        // Object name of the item whose document runs the scripts; "" for the
        // main window.
        QString scope = {};
        // Time for replies of the music service before the picture; 0 for the
        // usual settling time.
        int waitMs = 0;
    };

    QList<Shot> shots() const;
    void addAccountShots(QList<Shot> &list) const;
    QObject *findScope(const QString &objectName) const;

    QPointer<QQuickWindow> m_window;
    QDir m_outputDir;
    // "-en" when the interface is in English.
    const QString m_suffix;
    QStringList m_written;
};
