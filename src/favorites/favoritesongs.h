#pragma once

#include "core/songinfo.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

// The songs the user likes ("我喜欢"), newest first, told apart by their hash.
// Kept in "favorites.json" of the cache folder, in the form of the recent list,
// and written whole after every change.
class FavoriteSongs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QList<SongInfo> songs READ songs NOTIFY songsChanged)
    Q_PROPERTY(QStringList hashes READ hashes NOTIFY songsChanged)
    Q_PROPERTY(int count READ count NOTIFY songsChanged)

public:
    // Reads the file; an unreadable one is set aside and the list starts empty.
    explicit FavoriteSongs(QObject *parent = nullptr);

    static QString filePath();

    QList<SongInfo> songs() const { return m_songs; }
    QStringList hashes() const;
    int count() const { return int(m_songs.size()); }

    Q_INVOKABLE bool contains(const QString &songhash) const { return m_hashes.contains(songhash); }
    // False when the song is marked already (it keeps its place) or has no hash.
    bool mark(const SongInfo &song);
    Q_INVOKABLE bool mark(const QString &title, const QString &songhash, const QString &singername,
                          const QString &union_cover, const QString &album_name,
                          const QString &duration);
    // False when the song was not marked.
    Q_INVOKABLE bool unmark(const QString &songhash);
    // Marks an unmarked song and unmarks a marked one; returns whether it is
    // marked now.
    Q_INVOKABLE bool toggle(const QString &title, const QString &songhash,
                            const QString &singername, const QString &union_cover,
                            const QString &album_name, const QString &duration);

signals:
    void songsChanged();

private:
    void save() const;

    QList<SongInfo> m_songs;
    QSet<QString> m_hashes;
};
