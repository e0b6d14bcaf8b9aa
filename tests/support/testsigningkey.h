#pragma once

#include <memory>
#include <QByteArray>
#include <QString>

struct evp_pkey_st;

// An Ed25519 key pair that signs installers in tests: one made at test time,
// or the development key this build's program trusts.
class TestSigningKey
{
public:
    // A new key pair.
    static TestSigningKey generate();
    // The private half of the key the built program checks updates against;
    // null when the build was given an outside public key.
    static TestSigningKey ofThisBuild();
    static QString pathOfThisBuild();

    bool isNull() const { return !m_key; }
    // Base64 of the raw 32-byte public key, as the updater takes it.
    QByteArray publicKey() const;
    // Base64 of its DER SubjectPublicKeyInfo (the body of a PEM public key file).
    QByteArray publicKeyDer() const;
    // The 64-byte signature over the message.
    QByteArray sign(const QByteArray &message) const;
    QByteArray signBase64(const QByteArray &message) const { return sign(message).toBase64(); }
    // Writes the private key as PEM (what mirelo-service --update-key reads).
    bool writePrivateKey(const QString &path) const;

private:
    std::shared_ptr<evp_pkey_st> m_key;
};
