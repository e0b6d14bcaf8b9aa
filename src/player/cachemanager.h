#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantList>

class AppSettings;

// The song cache as the listener sees it: where it is, how much room songs,
// lyrics and covers take, and the size limit. Songs beyond the limit go,
// least recently played first, whenever a download completes; the current
// song and unfinished downloads never do. Last-played times are kept in
// "cache_index.json" next to the songs, rebuilt from the files' times when
// it is missing or damaged. Published to the pages as "cacheManager".
class CacheManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    // Sizes reach the documents as numbers: the QML tools do not know qint64.
    Q_PROPERTY(double songBytes READ songBytes NOTIFY usageChanged)
    Q_PROPERTY(double lyricBytes READ lyricBytes NOTIFY usageChanged)
    Q_PROPERTY(double coverBytes READ coverBytes NOTIFY usageChanged)
    Q_PROPERTY(double limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(QVariantList limitChoices READ limitChoices CONSTANT)
    Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged)

public:
    static constexpr const char *indexFileName = "cache_index.json";

    // Puts the song cache into the folder the settings name, before any
    // song is loaded.
    explicit CacheManager(AppSettings *settings, QObject *parent = nullptr);
    ~CacheManager() override;

    QString folder() const;
    qint64 songBytes() const { return m_songBytes; }
    qint64 lyricBytes() const { return m_lyricBytes; }
    qint64 coverBytes() const { return m_coverBytes; }
    // Bytes; 0 means no limit.
    qint64 limit() const;
    // From 500 MiB up, then 0 for no limit.
    static QVariantList limitChoices();
    bool isMoving() const { return m_moveThread != nullptr; }
    // When the listener last played the song (ms since the epoch), 0 when
    // it is not in the cache.
    qint64 lastPlayed(const QString &songhash) const { return m_lastPlayed.value(songhash); }

    // Also applies the new limit at once.
    void setLimit(qint64 bytes);
    // The folders pictures are kept in: the pages' picture cache and the
    // copies of covers for the desktop.
    void setCoverFolders(const QStringList &folders);
    // The song now playing: kept whatever the limit, and played now.
    void setCurrentSong(const QString &songhash);

    // Counts the files again.
    Q_INVOKABLE void refresh();
    // A song's download finished into path: brought into the cache folder
    // if that moved meanwhile, then the limit is applied.
    void downloadCompleted(const QString &path);
    // Removes the least recently played songs until the cache is within the
    // limit; returns the hashes removed, oldest first.
    QStringList enforceLimit();
    // Removes every song, lyric and cover but the current song's and the
    // unfinished downloads; returns how many files went.
    Q_INVOKABLE int clear();
    // Copies the cache into folder (a path or a file address), switches to it and removes the old
    // copy; moveFinished tells how it ended. On failure the old folder stays in use.
    Q_INVOKABLE void moveTo(const QString &folder);
    // "350 MB", "1.5 GB", for the pages.
    Q_INVOKABLE static QString sizeText(qint64 bytes);

signals:
    void folderChanged();
    void usageChanged();
    void limitChanged();
    void movingChanged();
    void moveFinished(bool ok, const QString &message);

private:
    struct Entry
    {
        QString songhash;
        qint64 lastPlayed = 0;
        qint64 bytes = 0;
    };

    void loadIndex();
    void saveIndex() const;
    QList<Entry> songs() const;
    qint64 usedBytes() const;
    void finishMove(const QString &target, const QStringList &copied, const QString &error);

    AppSettings *m_settings = nullptr;
    QHash<QString, qint64> m_lastPlayed;
    QString m_current;
    QStringList m_coverFolders;
    qint64 m_songBytes = 0;
    qint64 m_lyricBytes = 0;
    qint64 m_coverBytes = 0;
    QPointer<QThread> m_moveThread;
};
