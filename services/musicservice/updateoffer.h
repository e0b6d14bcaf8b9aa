#pragma once

#include "httpexchange.h"
#include "signingkey.h"

#include <QString>

namespace MusicService {

// The program version the service offers, its release notes and the
// installer file it serves with its MD5 digest and, when the service has a
// signing key, its Ed25519 signature (in the check reply and as
// "<download address>.sig"). Without a version the service answers every
// check with the caller's own version: no update.
class UpdateOffer
{
public:
    // The key every offer is signed with from now on; a null key signs nothing.
    void setSigningKey(const SigningKey &key) { m_key = key; }

    // An empty file with a version makes a placeholder installer in workDir.
    // A non-null otherKey signs this offer in place of the service's key.
    bool set(const QString &version, const QString &file, const QString &notes,
             const QString &workDir, QString *error, const SigningKey &otherKey = {});
    // No update offered; the signing key stays.
    void clear();

    bool available() const { return !m_version.isEmpty(); }
    QString filePath() const { return m_filePath; }
    QString fileName() const { return m_fileName; }
    qint64 fileSize() const { return m_fileSize; }
    // Base64 of the signature; empty when the offer is not signed.
    QByteArray signature() const { return m_signature; }

    HttpReply check(const ApiRequest &request, const QString &base) const;
    QJsonObject toJson() const;

private:
    QString m_version;
    QString m_notes;
    QString m_filePath;
    QString m_fileName;
    QString m_md5;
    qint64 m_fileSize = 0;
    QByteArray m_signature;
    QString m_signedWith;
    SigningKey m_key;
};

} // namespace MusicService
