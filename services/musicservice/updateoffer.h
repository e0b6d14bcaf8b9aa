#pragma once

#include "httpexchange.h"

#include <QString>

namespace MusicService {

// The program version the service offers, its release notes and the
// installer file it serves with its MD5 digest. Without a version the service
// answers every check with the caller's own version: no update.
class UpdateOffer
{
public:
    // An empty file with a version makes a placeholder installer in workDir.
    bool set(const QString &version, const QString &file, const QString &notes,
             const QString &workDir, QString *error);
    void clear();

    bool available() const { return !m_version.isEmpty(); }
    QString filePath() const { return m_filePath; }
    QString fileName() const { return m_fileName; }
    qint64 fileSize() const { return m_fileSize; }

    HttpReply check(const ApiRequest &request, const QString &base) const;
    QJsonObject toJson() const;

private:
    QString m_version;
    QString m_notes;
    QString m_filePath;
    QString m_fileName;
    QString m_md5;
    qint64 m_fileSize = 0;
};

} // namespace MusicService
