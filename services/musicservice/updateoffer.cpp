/*
 * Holds the update the service offers and answers clients' update checks. set checks the version,
 * uses the given installer or creates a placeholder of pseudo-random bytes, reads the file whole,
 * signs it with the override key or the stored one, and only then replaces the offer's fields.
 * clear empties the offer but keeps the stored key. check returns a no-update payload unless an
 * offer exists and the caller's platform is windows, and toJson reports the offer's fields.
 */
#include "updateoffer.h"

#include "apireplies.h"
#include "prng.h"

#include <cstring>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace MusicService {

bool UpdateOffer::set(const QString &version, const QString &file, const QString &notes,
                      const QString &workDir, QString *error, const SigningKey &otherKey)
{
    if (version.trimmed().isEmpty()) {
        *error = QStringLiteral("an update needs a version");
        return false;
    }
    QString path = file;
    if (path.isEmpty()) {
        // A placeholder of a realistic size; it is no program.
        path = workDir + QStringLiteral("/update/MireloMusic_%1_setup.exe").arg(version);
        // An existing placeholder is reused as it is, so its size and digest stay the same.
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QByteArray bytes(3 * 1024 * 1024, Qt::Uninitialized);
            // Seeded from the version's hash, so the bytes depend on the version string.
            Prng rng(qHash(version));
            // 3 MiB is a multiple of 8, so the eight-byte steps fill every byte of the buffer.
            for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
                const quint64 v = rng.next();
                memcpy(bytes.data() + i, &v, 8);
            }
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves no partial placeholder.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
                || !out.commit()) {
                *error = QStringLiteral("cannot write %1").arg(path);
                return false;
            }
        }
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the update file %1").arg(path);
        return false;
    }
    // Ed25519 signs the whole message at once.
    const QByteArray bytes = in.readAll();
    // A non-null override wins over the stored key; with both null the offer goes out unsigned and
    // signature stays empty.
    const SigningKey &key = otherKey.isNull() ? m_key : otherKey;
    QByteArray signature;
    if (!key.isNull()) {
        signature = key.sign(bytes).toBase64();
        // sign returns an empty array on failure, and base64 of an empty array is empty, so this
        // catches a failed signing.
        if (signature.isEmpty()) {
            *error = QStringLiteral("cannot sign the update with %1").arg(key.path());
            return false;
        }
    }
    // Fields change only after every step has succeeded, so a failed set leaves the previous offer
    // in place.
    m_version = version.trimmed();
    // Without notes a fixed default text is offered.
    m_notes = notes.isEmpty() ? QStringLiteral("修复了一些已知问题，提升了稳定性。") : notes;
    m_filePath = QFileInfo(path).absoluteFilePath();
    m_fileName = QFileInfo(path).fileName();
    m_fileSize = bytes.size();
    // The MD5 is taken over the same bytes that were signed and counted for the size.
    m_md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    m_signature = signature;
    m_signedWith = key.path();
    return true;
}

void UpdateOffer::clear()
{
    // The key is copied out first because assigning a fresh UpdateOffer also resets m_key.
    const SigningKey key = m_key;
    *this = UpdateOffer();
    m_key = key;
}

HttpReply UpdateOffer::check(const ApiRequest &request, const QString &base) const
{
    const QString platform = request.param(QStringLiteral("platform"));
    const QString current = request.param(QStringLiteral("current_version"));
    if (platform.isEmpty())
        return ApiReplies::missing(QStringLiteral("platform"));
    if (current.isEmpty())
        return ApiReplies::missing(QStringLiteral("current_version"));
    QJsonObject data { { QStringLiteral("platform"), platform } };
    // With no offer, or for any platform other than windows, the caller's own version is echoed
    // back with empty fields, which means no update.
    if (!available() || platform != QLatin1String("windows")) {
        data.insert(QStringLiteral("latest_version"), current);
        data.insert(QStringLiteral("release_notes"), QString());
        data.insert(QStringLiteral("download_url"), QString());
        data.insert(QStringLiteral("md5"), QString());
        data.insert(QStringLiteral("file_size"), 0);
    } else {
        // The file name is percent-encoded so that spaces or other special characters stay a
        // single path segment.
        const QString url = base + QStringLiteral("/app/download/")
            + QString::fromLatin1(QUrl::toPercentEncoding(m_fileName));
        data.insert(QStringLiteral("latest_version"), m_version);
        data.insert(QStringLiteral("release_notes"), m_notes);
        data.insert(QStringLiteral("download_url"), url);
        data.insert(QStringLiteral("md5"), m_md5);
        data.insert(QStringLiteral("file_size"), m_fileSize);
        // The signature field appears only for signed offers.
        if (!m_signature.isEmpty())
            data.insert(QStringLiteral("signature"), QString::fromLatin1(m_signature));
    }
    data.insert(QStringLiteral("force_update"), false);
    return ApiReplies::ok(data);
}

QJsonObject UpdateOffer::toJson() const
{
    return QJsonObject { { QStringLiteral("version"), m_version },
                         { QStringLiteral("notes"), m_notes },
                         { QStringLiteral("file"), m_filePath },
                         { QStringLiteral("size"), m_fileSize },
                         { QStringLiteral("md5"), m_md5 },
                         { QStringLiteral("signature"), QString::fromLatin1(m_signature) },
                         { QStringLiteral("signed_with"), m_signedWith } };
}

} // namespace MusicService
