#pragma once

#include <optional>
#include <QJsonObject>
#include <QString>

// Limits and checks for everything a member may make the server store or relay.
namespace RoomFields {

constexpr int maxRoomIdLength = 32;
constexpr int maxUserIdLength = 64;
constexpr int maxNameLength = 64;
constexpr int maxTitleLength = 200;
constexpr int maxHashLength = 64;
constexpr int maxUrlLength = 1024;
constexpr int maxChatLength = 500;
constexpr int maxDurationLength = 16;
constexpr qint64 maxSongMs = 6 * 3600 * 1000;

// Non-empty (unless allowed), at most maxLength characters, no control
// characters and no unpaired surrogates. Format characters (joiners,
// variation selectors, direction marks) are part of names and emoji.
bool isCleanText(const QString &text, int maxLength, bool allowEmpty);
// Empty, or an absolute http/https address of reasonable length.
bool isImageUrl(const QString &text);
// Letters, digits, '-' and '_' only.
bool isSongHash(const QString &text);
// "m:ss", "mm:ss", "h:mm:ss" or a number of seconds; 0 when unknown ("", "0:00"),
// -1 when unreadable or out of range.
qint64 durationMs(const QString &text);
// "mm:ss" below an hour (as the players write it), "h:mm:ss" from one hour on;
// "" for an unknown length.
QString durationText(qint64 ms);

// The string member `key`, or nothing when it is missing or of another type.
std::optional<QString> string(const QJsonObject &object, const QString &key);

} // namespace RoomFields

struct RoomSong
{
    QString songname;
    QString songhash;
    QString singername;
    QString albumName;
    QString duration;
    QString coverUrl;
    QString addedByNickname;
    QString addedByAvatar;
    qint64 durationMs = 0; // 0 while the length is unknown

    // Reads the "params" of an add request; on refusal, `error` holds the reason.
    static std::optional<RoomSong> fromParams(const QJsonObject &params, QString *error);
    // A length in seconds a member reports, as a number; 0 when missing or out of range.
    static qint64 reportedLengthMs(const QJsonObject &params);
    void setLength(qint64 ms);
    QJsonObject playlistItem() const;
    // Size of playlistItem() in the compact form it is sent in.
    qint64 serializedBytes() const;
};
