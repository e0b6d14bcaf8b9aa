#pragma once

#include <optional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace MusicService {

struct Account
{
    qint64 userid = 0;
    QString username; // empty for accounts made by SMS login
    QString mobile;
    QString nickname;
    bool vip = false;
    int vipType = 0;
    QByteArray passwordSalt;
    QByteArray passwordHash;
};

struct Session
{
    QString token;
    QString vipToken;
    qint64 expiresAt = 0; // seconds since the epoch
};

// Accounts, SMS codes and sessions. Codes live in memory only; accounts and
// the SHA-256 digests of session tokens (never the tokens) are kept in a file
// readable by the owner only, so sessions survive a restart of the service.
class AccountStore
{
public:
    enum class CodeCheck { Ok, Wrong, Expired, NotRequested, TooManyAttempts };

    AccountStore(const QString &filePath, int smsCodeTtlSeconds, qint64 tokenTtlSeconds);

    bool load(QString *error);

    // Creates or updates the demo account. With an empty password, a password
    // is generated only when the account has none yet; it is returned once.
    QString ensureDemoAccount(const QString &username, const QString &password, bool *generated);

    static bool isMobileNumber(const QString &mobile);
    QString issueCode(const QString &mobile);
    CodeCheck checkCode(const QString &mobile, const QString &code);

    std::optional<Account> accountForMobile(const QString &mobile); // creates one on first use
    std::optional<Account> checkPassword(const QString &username, const QString &password) const;
    std::optional<Account> account(qint64 userid) const;

    Session openSession(qint64 userid);
    // The account of a valid, unexpired token that belongs to userid.
    std::optional<Account> accountForToken(const QString &token, const QString &userid);
    // Replaces a valid token by a new one; false for a wrong or expired token.
    bool renew(const QString &token, const QString &userid, Session *session);

    static constexpr int maxCodeAttempts = 5;
    int codeTtlSeconds() const { return m_codeTtl; }

private:
    struct Code
    {
        QString code;
        qint64 expiresAtMs = 0;
        int attempts = 0;
    };
    struct TokenEntry
    {
        qint64 userid = 0;
        qint64 expiresAt = 0;
    };

    static QByteArray tokenDigest(const QString &token);
    static QString randomToken(int bytes);
    static QByteArray derive(const QString &password, const QByteArray &salt);
    void dropExpiredTokens();
    bool save();

    QString m_path;
    int m_codeTtl;
    qint64 m_tokenTtl;
    QHash<qint64, Account> m_accounts;
    QHash<QByteArray, TokenEntry> m_tokens; // key: digest of the token
    QHash<QString, Code> m_codes;
    qint64 m_nextUserid = 10000001;
};

} // namespace MusicService
