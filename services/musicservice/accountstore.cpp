/*
 * Keeps accounts, session tokens and SMS codes in hash tables, and persists the first two to a
 * JSON file. Passwords are stored as salted PBKDF2-SHA256 keys. Tokens are random hex strings,
 * looked up only by their SHA-256 digest. Codes are six digits with a millisecond expiry and an
 * attempt counter. Methods that create accounts or sessions save straight away. load must run
 * before any of them, or the next save rewrites the file with only what was made since.
 */
#include "accountstore.h"

#include <cstdio>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace MusicService {

namespace {

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Every byte pair is XORed into diff, so the loop always runs the full length whatever position
// differs first. Only a size mismatch returns early. For "abc" against "abd", diff ends as 'c' ^
// 'd' = 7, so the result is false.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

AccountStore::AccountStore(const QString &filePath, int smsCodeTtlSeconds, qint64 tokenTtlSeconds)
    : m_path(filePath)
    , m_codeTtl(smsCodeTtlSeconds)
    , m_tokenTtl(tokenTtlSeconds)
{
}

// A missing file counts as success with an empty store. Unparsable JSON gives an empty object, so
// nothing is loaded and true is still returned.
bool AccountStore::load(QString *error)
{
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(m_path);
        return false;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &v : root.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        Account a;
        a.userid = o.value(QStringLiteral("userid")).toInteger();
        a.username = o.value(QStringLiteral("username")).toString();
        a.mobile = o.value(QStringLiteral("mobile")).toString();
        a.nickname = o.value(QStringLiteral("nickname")).toString();
        a.vip = o.value(QStringLiteral("vip")).toBool();
        a.vipType = o.value(QStringLiteral("vip_type")).toInt();
        a.passwordSalt = QByteArray::fromHex(o.value(QStringLiteral("salt")).toString().toLatin1());
        a.passwordHash
            = QByteArray::fromHex(o.value(QStringLiteral("password")).toString().toLatin1());
        // Entries without a positive userid are skipped.
        if (a.userid <= 0)
            continue;
        m_accounts.insert(a.userid, a);
        // The next id stays one above the highest loaded id. Loading 10000005 makes it 10000006,
        // and it never drops below its initial value.
        m_nextUserid = std::max(m_nextUserid, a.userid + 1);
    }
    for (const QJsonValue &v : root.value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject o = v.toObject();
        const QByteArray digest
            = QByteArray::fromHex(o.value(QStringLiteral("digest")).toString().toLatin1());
        m_tokens.insert(digest,
                        { o.value(QStringLiteral("userid")).toInteger(),
                          o.value(QStringLiteral("expires")).toInteger() });
    }
    // Sessions are loaded as stored, and expired ones are pruned once loading is done.
    dropExpiredTokens();
    return true;
}

bool AccountStore::save()
{
    QJsonArray accounts;
    for (const Account &a : std::as_const(m_accounts)) {
        accounts.append(QJsonObject {
            { QStringLiteral("userid"), a.userid },
            { QStringLiteral("username"), a.username },
            { QStringLiteral("mobile"), a.mobile },
            { QStringLiteral("nickname"), a.nickname },
            { QStringLiteral("vip"), a.vip },
            { QStringLiteral("vip_type"), a.vipType },
            { QStringLiteral("salt"), QString::fromLatin1(a.passwordSalt.toHex()) },
            { QStringLiteral("password"), QString::fromLatin1(a.passwordHash.toHex()) } });
    }
    QJsonArray sessions;
    for (auto it = m_tokens.constBegin(); it != m_tokens.constEnd(); ++it) {
        sessions.append(
            QJsonObject { { QStringLiteral("digest"), QString::fromLatin1(it.key().toHex()) },
                          { QStringLiteral("userid"), it->userid },
                          { QStringLiteral("expires"), it->expiresAt } });
    }
    // The directory is created first so a fresh path can be written. QSaveFile writes to a
    // temporary file and replaces the target only on commit, so a failed write leaves the old file
    // in place.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(m_path));
        return false;
    }
    // Only the owner may read or write the file, since it holds password hashes and token digests.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QJsonObject root { { QStringLiteral("accounts"), accounts },
                             { QStringLiteral("sessions"), sessions } };
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

// Gives 32 raw bytes, which key m_tokens. They are written to the file as hex.
QByteArray AccountStore::tokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// Fills the buffer in 32-bit words from the system generator and returns hex, so the string has
// twice as many characters as bytes. For example, 32 bytes give 64 characters.
QString AccountStore::randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// PBKDF2 over SHA-256 with 20000 iterations and a 32-byte key. The salt must be the one stored
// with the account.
QByteArray AccountStore::derive(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              20000, 32);
}

// Matches by username, and if several accounts match, the last one seen wins. With no match, a new
// VIP account is created with the next userid.
QString AccountStore::ensureDemoAccount(const QString &username, const QString &password,
                                        bool *generated)
{
    *generated = false;
    Account *demo = nullptr;
    for (Account &a : m_accounts) {
        if (!a.username.isEmpty() && a.username == username)
            demo = &a;
    }
    if (!demo) {
        Account a;
        a.userid = m_nextUserid++;
        a.username = username;
        a.nickname = QStringLiteral("Mirelo 试听员");
        a.vip = true;
        a.vipType = 1;
        demo = &*m_accounts.insert(a.userid, a);
    }
    QString newPassword = password;
    if (newPassword.isEmpty() && demo->passwordHash.isEmpty()) {
        // 8 random bytes give 16 hex characters, and the first 12 become the password.
        newPassword = randomToken(8).left(12);
        *generated = true;
    }
    // Any non-empty password replaces salt and hash. Passing a password on every start therefore
    // resets it each time.
    if (!newPassword.isEmpty()) {
        demo->passwordSalt = QByteArray::fromHex(randomToken(16).toLatin1());
        demo->passwordHash = derive(newPassword, demo->passwordSalt);
    }
    save();
    // Only a generated password is returned. A caller-supplied password is never echoed back.
    return *generated ? newPassword : QString();
}

bool AccountStore::isMobileNumber(const QString &mobile)
{
    // Eleven digits starting with 1 and then 3 to 9. "13812345678" matches, while "12812345678"
    // and "1381234567" do not.
    static const QRegularExpression pattern(QStringLiteral("^1[3-9][0-9]{9}$"));
    return pattern.match(mobile).hasMatch();
}

QString AccountStore::issueCode(const QString &mobile)
{
    // bounded(1000000) gives 0 to 999999, padded to six digits, so 4213 becomes "004213".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6,
                                                  10, QLatin1Char('0'));
    // Expiry is kept in milliseconds, unlike token expiry, which is in seconds.
    m_codes.insert(mobile,
                   { code, QDateTime::currentMSecsSinceEpoch() + qint64(m_codeTtl) * 1000, 0 });
    return code;
}

// Codes stay in memory only and nothing here saves. Every outcome except Wrong erases the entry,
// so a code can't be reused after success, expiry or lockout.
AccountStore::CodeCheck AccountStore::checkCode(const QString &mobile, const QString &code)
{
    auto it = m_codes.find(mobile);
    if (it == m_codes.end())
        return CodeCheck::NotRequested;
    if (QDateTime::currentMSecsSinceEpoch() > it->expiresAtMs) {
        m_codes.erase(it);
        return CodeCheck::Expired;
    }
    if (!sameBytes(it->code.toUtf8(), code.toUtf8())) {
        // Guessing is cut short: the code dies after a few wrong tries.
        if (++it->attempts >= maxCodeAttempts) {
            m_codes.erase(it);
            return CodeCheck::TooManyAttempts;
        }
        return CodeCheck::Wrong;
    }
    m_codes.erase(it); // a code logs in once
    return CodeCheck::Ok;
}

// Scans every account by mobile. On the first use of a number, it creates one with no username or
// password, named from the last four digits, so only code login reaches it.
std::optional<Account> AccountStore::accountForMobile(const QString &mobile)
{
    for (const Account &a : std::as_const(m_accounts)) {
        if (a.mobile == mobile)
            return a;
    }
    Account a;
    a.userid = m_nextUserid++;
    a.mobile = mobile;
    a.nickname = QStringLiteral("乐迷%1").arg(mobile.right(4));
    m_accounts.insert(a.userid, a);
    save();
    return a;
}

// The scan stops at the first account with that username and a password hash. A wrong password
// there returns nothing without checking further accounts.
std::optional<Account> AccountStore::checkPassword(const QString &username,
                                                   const QString &password) const
{
    for (const Account &a : m_accounts) {
        if (a.username.isEmpty() || a.username != username || a.passwordHash.isEmpty())
            continue;
        if (sameBytes(derive(password, a.passwordSalt), a.passwordHash))
            return a;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::account(qint64 userid) const
{
    const auto it = m_accounts.constFind(userid);
    if (it == m_accounts.constEnd())
        return std::nullopt;
    return *it;
}

// Expired tokens are pruned first so the table doesn't grow with stale entries. Only the token's
// digest is kept; vipToken is returned but not stored.
Session AccountStore::openSession(qint64 userid)
{
    dropExpiredTokens();
    Session s;
    s.token = randomToken(32);
    s.vipToken = randomToken(16);
    s.expiresAt = nowSeconds() + m_tokenTtl;
    m_tokens.insert(tokenDigest(s.token), { userid, s.expiresAt });
    save();
    return s;
}

// A token expires at exactly expiresAt because of the <= test.
std::optional<Account> AccountStore::accountForToken(const QString &token, const QString &userid)
{
    if (token.isEmpty())
        return std::nullopt;
    const auto it = m_tokens.constFind(tokenDigest(token));
    if (it == m_tokens.constEnd() || it->expiresAt <= nowSeconds())
        return std::nullopt;
    bool ok = false;
    // userid must parse as an integer and equal the token's owner. Both tests are needed, since a
    // failed parse yields 0.
    if (userid.toLongLong(&ok) != it->userid || !ok)
        return std::nullopt;
    // The account is read fresh from m_accounts, so the reply reflects the current record.
    return account(it->userid);
}

bool AccountStore::renew(const QString &token, const QString &userid, Session *session)
{
    const std::optional<Account> a = accountForToken(token, userid);
    if (!a)
        return false;
    // The old digest is removed before the new session is opened, so the save inside openSession
    // persists both changes.
    m_tokens.remove(tokenDigest(token));
    *session = openSession(a->userid);
    return true;
}

void AccountStore::dropExpiredTokens()
{
    const qint64 now = nowSeconds();
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        if (it->expiresAt <= now)
            it = m_tokens.erase(it);
        else
            ++it;
    }
}

} // namespace MusicService
