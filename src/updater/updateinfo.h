#pragma once

#include <QJsonObject>
#include <QString>

// What the update service announced in its last answer.
struct UpdateInfo
{
    QString latestVersion;
    QString downloadUrl;
    QString releaseNotes;
    QString md5;
    // Base64 of the Ed25519 signature over the installer; when empty, it is
    // fetched from "<downloadUrl>.sig".
    QString signature;

    // The fields sit either in a "data" object or at the top level; a
    // missing or non-string field reads as empty.
    static UpdateInfo fromReply(const QJsonObject &reply);
};

// Compares dotted versions part by part; a missing, non-numeric or
// out-of-range part counts as 0. Returns a value > 0 when latest is newer,
// 0 when both are equal, < 0 when latest is older.
int compareVersions(const QString &latest, const QString &current);
