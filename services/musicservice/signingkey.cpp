/*
 * Loads an Ed25519 private key from a PEM file and signs messages with it through OpenSSL.
 * fromFile keeps the raw PEM bytes and the path only after readKey has parsed them once as
 * Ed25519. sign parses the same PEM again on every call, so a SigningKey holds no OpenSSL state.
 * Each OpenSSL object lives in a unique_ptr whose deleter is its free function, and the error
 * queue is cleared after each OpenSSL step.
 */
#include "signingkey.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <QFile>

namespace MusicService {

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key readKey(const QByteArray &pem)
{
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    // A failed BIO allocation gives a null key here, so PEM_read_bio_PrivateKey is never called on
    // a null BIO.
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A failed parse leaves entries on OpenSSL's per-thread error queue; clearing it keeps them
    // from showing up in later, unrelated OpenSSL calls.
    ERR_clear_error();
    // Keys that parse but are not Ed25519, such as RSA or EC keys, are refused like unreadable
    // ones.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

SigningKey SigningKey::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the key %1: %2").arg(path, file.errorString());
        return {};
    }
    SigningKey key;
    key.m_pem = file.readAll();
    key.m_path = path;
    // The parsed key is used only as a check and is dropped at once; sign parses m_pem again.
    if (!readKey(key.m_pem)) {
        *error = QStringLiteral("%1 holds no Ed25519 private key in PEM form").arg(path);
        return {};
    }
    return key;
}

QByteArray SigningKey::sign(const QByteArray &message) const
{
    const Key key = readKey(m_pem);
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // An Ed25519 signature is 64 bytes; size passes that capacity in and receives the written
    // length back.
    QByteArray signature(64, Qt::Uninitialized);
    size_t size = size_t(signature.size());
    // Ed25519 signs in one shot, so no digest is given to the init call and a single
    // EVP_DigestSign covers the whole message.
    const bool signed_ = key && context
        && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
            == 1;
    ERR_clear_error();
    // A null key has an empty m_pem, so readKey fails and the result is empty rather than
    // uninitialised bytes.
    if (!signed_ || size != size_t(signature.size()))
        return {};
    return signature;
}

} // namespace MusicService
