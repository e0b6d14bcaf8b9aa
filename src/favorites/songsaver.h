#pragma once

#include "core/songinfo.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// Saves a copy of a song for the user: its complete cache file is copied into
// the music folder as "title - singer.mp3". A song still downloading is saved
// as soon as its cache file is complete (the cache gives a song its final
// name only then). A file of the same name is never replaced: " (2)", " (3)",
// ... are added, and the copy appears under its name only once it is whole.
class SongSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    explicit SongSaver(QObject *parent = nullptr);
    // The user's music folder + "/Mirelo音乐"; for the tests, any folder.
    explicit SongSaver(const QString &folder, QObject *parent = nullptr);

    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // "title - singer" (or the title alone), made safe as a file name.
    static QString baseName(const QString &title, const QString &singer);
    // Copies source into folder as baseName + ".mp3", or with the first free
    // number added, through a temporary file in that folder. Returns the name
    // of the new file, or "" with *error set.
    static QString copyInto(const QString &source, const QString &folder, const QString &baseName,
                            QString *error);

    // Saves now when the song's cache file is complete, otherwise once it is
    // (saved or failed follows either way, waiting first in the second case).
    // False, with failed emitted, when the song can have no cache file.
    bool save(const SongInfo &song);
    Q_INVOKABLE bool save(const QString &title, const QString &songhash, const QString &singername);
    int waitingCount() const { return int(m_waiting.size()); }
    // A download ended without its cache file: a save waiting for it fails.
    void downloadFailed(const QString &cachePath);

signals:
    void waiting(const QString &title);
    void saved(const QString &fileName, const QString &path);
    void failed(const QString &message);

private:
    void copyNow(const SongInfo &song);
    void checkWaiting();

    QString m_folder;
    QList<SongInfo> m_waiting;
    QFileSystemWatcher m_watcher;
};
