/*
 * Validates and normalizes the fields members send before the server stores or relays them, and
 * turns an add request's params into a RoomSong. RoomSong::fromParams reads each field with
 * string() and checks hash, name, singer and album, duration, then cover in that order. It stops
 * at the first failure and leaves the reason in error. When the text gives no length, it falls
 * back to a numeric duration_seconds. setLength keeps durationMs and its display text in step, and
 * serializedBytes measures the compact playlist entry.
 */
#include "roomfields.h"

#include "core/durationtext.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

namespace RoomFields {

bool isCleanText(const QString &text, int maxLength, bool allowEmpty)
{
    if (text.isEmpty())
        return allowEmpty;
    if (text.size() > maxLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a valid pair, as in most emoji. Skipping the
        // low half keeps it from being tested again as a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Reached only for unpaired surrogates and control characters. Format characters fall in
        // another category and pass.
        if (c.isSurrogate() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isImageUrl(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (!isCleanText(text, maxUrlLength, false))
        return false;
    // In StrictMode, characters outside the URL grammar make the URL invalid instead of being
    // repaired, so isValid reports them.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool isSongHash(const QString &text)
{
    if (text.isEmpty() || text.size() > maxHashLength)
        return false;
    for (const QChar c : text) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')
            || c == QLatin1Char('_');
        if (!ok)
            return false;
    }
    return true;
}

qint64 durationMs(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    if (trimmed.size() > maxDurationLength)
        return -1;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() == 1) {
        bool ok = false;
        const double exact = trimmed.toDouble(&ok);
        // !(exact >= 0) also rejects NaN, which compares false to everything. For example, "215.5"
        // passes and gives 215500 ms.
        if (!ok || !(exact >= 0) || exact > static_cast<double>(maxSongMs / 1000))
            return -1;
        return static_cast<qint64>(exact * 1000.0);
    }
    if (parts.size() > 3)
        return -1;
    qint64 seconds = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const qint64 value = parts.at(i).toLongLong(&ok);
        // Only the leading part may have any width; later parts must be exactly two digits below
        // 60. "1:02:03" gives (1*60+2)*60+3 = 3723 s, while "1:2" gives -1.
        if (!ok || value < 0 || (i > 0 && (value >= 60 || parts.at(i).size() != 2))
            || value > maxSongMs / 1000)
            return -1;
        seconds = seconds * 60 + value;
    }
    const qint64 ms = seconds * 1000;
    // Each part can be in range while the total is not: "7:00:00" is 25200000 ms, above the
    // 21600000 limit, so the result is -1.
    return ms > maxSongMs ? -1 : ms;
}

QString durationText(qint64 ms)
{
    // Integer division drops the milliseconds, so 59999 ms shows as 59 seconds. Zero or a negative
    // length gives an empty string.
    return ms > 0 ? DurationText::fromSeconds(ms / 1000) : QString();
}

std::optional<QString> string(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace RoomFields

std::optional<RoomSong> RoomSong::fromParams(const QJsonObject &params, QString *error)
{
    using namespace RoomFields;
    const auto songname = string(params, QStringLiteral("songname"));
    const auto songhash = string(params, QStringLiteral("songhash"));
    const auto singer = string(params, QStringLiteral("singername"));
    const auto album = string(params, QStringLiteral("albumname"));
    const auto duration = string(params, QStringLiteral("duration"));
    const auto cover = string(params, QStringLiteral("coverurl"));
    if (!songhash || !isSongHash(*songhash)) {
        *error = QStringLiteral("歌曲标识无效");
        return std::nullopt;
    }
    if (!songname || !isCleanText(songname->trimmed(), maxTitleLength, false)) {
        *error = QStringLiteral("歌曲名称无效");
        return std::nullopt;
    }
    if ((singer && !isCleanText(*singer, maxTitleLength, true))
        || (album && !isCleanText(*album, maxTitleLength, true))) {
        *error = QStringLiteral("歌手或专辑名称无效");
        return std::nullopt;
    }
    // Search results and playlists may not know a song's length ("00:00" or "").
    qint64 ms = duration ? RoomFields::durationMs(*duration) : 0;
    // A duration key that is present but not a string is refused, just like unreadable text. Only
    // a missing key counts as an unknown length.
    if (ms < 0 || (!duration && params.contains(QStringLiteral("duration")))) {
        *error = QStringLiteral("歌曲时长无效");
        return std::nullopt;
    }
    // "", "0:00" and a missing key all reach here. duration_seconds may still leave the length at
    // 0, which means unknown.
    if (ms == 0)
        ms = reportedLengthMs(params);
    if (cover && !isImageUrl(*cover)) {
        *error = QStringLiteral("封面地址无效");
        return std::nullopt;
    }
    RoomSong song;
    // The name is stored trimmed, the same form that was checked above; the other fields are
    // stored as sent.
    song.songname = songname->trimmed();
    song.songhash = *songhash;
    song.singername = singer.value_or(QString());
    song.albumName = album.value_or(QString());
    song.coverUrl = cover.value_or(QString());
    song.setLength(ms);
    return song;
}

qint64 RoomSong::reportedLengthMs(const QJsonObject &params)
{
    const QJsonValue value = params.value(QLatin1String("duration_seconds"));
    if (!value.isDouble())
        return 0;
    const double seconds = value.toDouble();
    // Anything under one second, including NaN, is treated as no report rather than as an error.
    if (!(seconds >= 1) || seconds > static_cast<double>(RoomFields::maxSongMs / 1000))
        return 0;
    return static_cast<qint64>(seconds * 1000.0);
}

void RoomSong::setLength(qint64 ms)
{
    durationMs = ms;
    duration = RoomFields::durationText(ms);
}

QJsonObject RoomSong::playlistItem() const
{
    return QJsonObject {
        { QStringLiteral("songname"), songname },
        { QStringLiteral("songhash"), songhash },
        { QStringLiteral("singername"), singername },
        { QStringLiteral("album_name"), albumName },
        { QStringLiteral("duration"), duration },
        { QStringLiteral("cover_url"), coverUrl },
        { QStringLiteral("added_by_nickname"), addedByNickname },
        { QStringLiteral("added_by_avatar"), addedByAvatar },
    };
}

qint64 RoomSong::serializedBytes() const
{
    // toJson returns UTF-8 bytes, so this counts bytes, not characters, which is what room.h's
    // maxPlaylistBytes limit is measured in.
    return QJsonDocument(playlistItem()).toJson(QJsonDocument::Compact).size();
}
