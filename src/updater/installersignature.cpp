/*
 * Turns the configured public key into its raw 32 Ed25519 bytes once, at construction, and later
 * checks a file against a 64-byte signature with OpenSSL. An unreadable key leaves m_key empty,
 * which makes every verify fail. decode normalises signature text before verify, and verify builds
 * a fresh OpenSSL key and context per call.
 */
#include "installersignature.h"

#include "core/logging.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <QFile>

namespace {

constexpr qsizetype keyBytes = 32;
constexpr qsizetype signatureBytes = 64;

// These deleters let unique_ptr free OpenSSL objects on every return path, including the early
// exits.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

QByteArray rawKeyOf(const QByteArray &publicKey)
{
    const auto decoded = QByteArray::fromBase64Encoding(publicKey.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray der = decoded.decoded;
    // A decoded length of exactly 32 is taken as the raw key; any other length must parse as DER.
    if (der.size() == keyBytes)
        return der;
    const unsigned char *cursor = bytesOf(der);
    const Key key(d2i_PUBKEY(nullptr, &cursor, der.size()));
    // d2i_PUBKEY advances cursor past what it read, so trailing bytes after the DER, or a
    // non-Ed25519 key, leave no key.
    if (!key || cursor != bytesOf(der) + der.size()
        || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    QByteArray raw(keyBytes, Qt::Uninitialized);
    size_t size = keyBytes;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size)
            != 1
        || size != keyBytes)
        return {};
    return raw;
}

} // namespace

InstallerSignature::InstallerSignature(const QByteArray &publicKey)
    : m_key(rawKeyOf(publicKey))
{
    // Leave nothing in OpenSSL's error queue for the TLS code sharing it.
    ERR_clear_error();
    if (m_key.isEmpty())
        qCWarning(lcUpdater) << "The update key cannot be read; no update will be installed";
}

QByteArray InstallerSignature::decode(const QByteArray &text)
{
    // Exactly 64 bytes are taken as the signature itself; base64 of 64 bytes is 88 characters, so
    // the two forms differ by length.
    if (text.size() == signatureBytes)
        return text;
    const auto decoded
        = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != signatureBytes)
        return {};
    return decoded.decoded;
}

bool InstallerSignature::verify(const QString &path, const QByteArray &signature) const
{
    if (m_key.isEmpty() || signature.size() != signatureBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Ed25519 signs the message as a whole: the file is read through a mapping
    // instead of a copy.
    const qint64 size = file.size();
    // An empty file cannot be mapped, so a static byte with length zero is passed as the empty
    // message.
    static const unsigned char nothing = 0;
    const unsigned char *message = &nothing;
    if (size > 0) {
        message = file.map(0, size);
        if (!message)
            return false;
    }
    const Key key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(m_key), size_t(keyBytes)));
    const Context context(EVP_MD_CTX_new());
    // Ed25519 uses no separate digest, so the digest argument is null and the one-shot
    // EVP_DigestVerify is used.
    const bool valid = key && context
        && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), bytesOf(signature), size_t(signatureBytes), message,
                            size_t(size))
            == 1;
    ERR_clear_error();
    return valid;
}
