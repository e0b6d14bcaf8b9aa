/*
 * Holds one song's fields as text in a value type registered as a gadget, so QML and QVariant can
 * read and write each field by name.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

// One song of a queue or list. Songs are identified by songhash alone.
struct SongInfo
{
    Q_GADGET
    QML_VALUE_TYPE(songInfo)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString songhash MEMBER songhash)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString singername MEMBER singername)
    Q_PROPERTY(QString union_cover MEMBER union_cover)
    Q_PROPERTY(QString album_name MEMBER album_name)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString lyric MEMBER lyric)
    Q_PROPERTY(QString added_by_nickname MEMBER added_by_nickname)
    Q_PROPERTY(QString added_by_avatar MEMBER added_by_avatar)

public:
    QString title;
    QString songhash;
    QString url;
    QString singername;
    QString union_cover;
    QString album_name;
    QString duration;
    QString lyric;
    QString added_by_nickname;
    QString added_by_avatar;

    // Only the hash is compared, so two records with empty hashes count as the same song.
    bool isSameSong(const SongInfo &other) const { return songhash == other.songhash; }
};

// Lets a QVariant carry a SongInfo, which VariantJson::toJson then reads property by property.
Q_DECLARE_METATYPE(SongInfo)
