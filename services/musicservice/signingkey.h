#pragma once

#include <QByteArray>
#include <QString>

namespace MusicService {

// The Ed25519 private key (a PEM file, as "openssl genpkey -algorithm
// ed25519" writes it) that signs the installers the service offers.
class SigningKey
{
public:
    // A null key, with the reason in error, when the file cannot be read as
    // an Ed25519 private key.
    static SigningKey fromFile(const QString &path, QString *error);

    bool isNull() const { return m_pem.isEmpty(); }
    QString path() const { return m_path; }
    // The 64-byte signature over the message; empty for a null key.
    QByteArray sign(const QByteArray &message) const;

private:
    QByteArray m_pem;
    QString m_path;
};

} // namespace MusicService
