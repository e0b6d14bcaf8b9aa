/*
 * Holds an Ed25519 key in an OpenSSL EVP_PKEY that copies of TestSigningKey share. The key is
 * either made fresh or read from the PEM file named at build time. It is turned into base64 public
 * keys, signatures and a PEM private key file. An OpenSSL failure ends in a null key or an empty
 * result, not an error.
 */
#include "testsigningkey.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <QFile>

namespace {

std::shared_ptr<EVP_PKEY> own(EVP_PKEY *key)
{
    // A null key from OpenSSL stays an empty pointer, which isNull reports; otherwise
    // EVP_PKEY_free runs when the last copy goes.
    if (!key)
        return {};
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

} // namespace

TestSigningKey TestSigningKey::generate()
{
    TestSigningKey key;
    key.m_key = own(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    return key;
}

QString TestSigningKey::pathOfThisBuild()
{
    return QStringLiteral(MIRELO_UPDATE_SIGNING_KEY);
}

TestSigningKey TestSigningKey::ofThisBuild()
{
    TestSigningKey key;
    QFile file(pathOfThisBuild());
    // An empty build path or an unreadable file leaves the key null.
    if (pathOfThisBuild().isEmpty() || !file.open(QIODevice::ReadOnly))
        return key;
    const QByteArray pem = file.readAll();
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    // No password callback is given, so only an unencrypted PEM key loads; a parse failure gives a
    // null key.
    key.m_key = own(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return key;
}

QByteArray TestSigningKey::publicKey() const
{
    QByteArray raw(32, Qt::Uninitialized);
    size_t size = 32;
    if (!m_key
        || EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()),
                                       &size)
            != 1)
        return {};
    return raw.toBase64();
}

QByteArray TestSigningKey::publicKeyDer() const
{
    unsigned char *der = nullptr;
    const int size = m_key ? i2d_PUBKEY(m_key.get(), &der) : -1;
    if (size <= 0)
        return {};
    const QByteArray result(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return result.toBase64();
}

QByteArray TestSigningKey::sign(const QByteArray &message) const
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 signatures are 64 bytes, and Ed25519 signs the whole message in one EVP_DigestSign
    // call, so no digest is named.
    QByteArray signature(64, Qt::Uninitialized);
    size_t size = 64;
    const bool ok = m_key && context
        && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key.get()) == 1
        && EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
            == 1;
    EVP_MD_CTX_free(context);
    // Clears OpenSSL's error queue so that a failure here does not show up in a later OpenSSL
    // call.
    ERR_clear_error();
    return ok ? signature : QByteArray();
}

bool TestSigningKey::writePrivateKey(const QString &path) const
{
    BIO *bio = BIO_new(BIO_s_mem());
    const bool written = m_key
        && PEM_write_bio_PrivateKey(bio, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    char *data = nullptr;
    // Points data at the memory BIO's own buffer, so it is copied into pem before BIO_free
    // releases it.
    const long size = BIO_ctrl(bio, BIO_CTRL_INFO, 0, static_cast<void *>(&data));
    const QByteArray pem(data, int(size));
    BIO_free(bio);
    QFile file(path);
    return written && file.open(QIODevice::WriteOnly) && file.write(pem) == pem.size();
}
