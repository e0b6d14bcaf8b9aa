#pragma once

#include <QByteArray>
#include <QString>

// Checks that an installer carries the publisher's Ed25519 signature over its
// bytes.
class InstallerSignature
{
public:
    // The base64 of the raw 32-byte public key, or of its DER
    // SubjectPublicKeyInfo (the body of a PEM "PUBLIC KEY" file). Anything
    // else leaves no key, and then no installer passes.
    explicit InstallerSignature(const QByteArray &publicKey);

    bool hasKey() const { return !m_key.isEmpty(); }

    // The 64 bytes of a signature given as base64 text (white space around it
    // allowed) or as the bytes themselves; empty when it is neither.
    static QByteArray decode(const QByteArray &text);

    // True when the signature is the key's signature over the whole file.
    bool verify(const QString &path, const QByteArray &signature) const;

private:
    QByteArray m_key; // the raw 32 bytes
};
