/*
 * Keeps the login across runs, with the profile fields in QSettings and the two tokens in
 * SecretStore. load returns the profile at once and delivers the tokens through tokensLoaded. When
 * the tokens were moved out of the settings this happens by a queued call; otherwise it happens
 * once both secret reads have answered. save and remove raise m_generation, and a secret write
 * that reports the store unavailable wipes the profile only when no later save or remove has
 * happened.
 */
#include "storedlogin.h"

#include "core/logging.h"

#include <memory>

namespace {

const QString tokenKey = QStringLiteral("token");
const QString vipTokenKey = QStringLiteral("vipToken");
const QString useridKey = QStringLiteral("userid");
const QString nicknameKey = QStringLiteral("nickname");
const QString avatarKey = QStringLiteral("avatarUrl");
const QString isVipKey = QStringLiteral("isVip");
const QString vipTypeKey = QStringLiteral("vipType");

} // namespace

StoredLogin::StoredLogin(QObject *parent)
    : QObject(parent)
    , m_settings(QStringLiteral("MireloMusic"), QStringLiteral("UserConfig"))
    , m_secrets(QStringLiteral("MireloMusic"))
{
}

LoginRecord StoredLogin::load()
{
    LoginRecord record;
    record.userid = m_settings.value(useridKey).toString();
    record.nickname = m_settings.value(nicknameKey).toString();
    record.avatarUrl = m_settings.value(avatarKey).toString();
    record.isVip = m_settings.value(isVipKey).toBool();
    record.vipType = m_settings.value(vipTypeKey).toInt();

    // Earlier runs kept the tokens in the settings file in the clear.
    const QString oldToken = m_settings.value(tokenKey).toString();
    const QString oldVipToken = m_settings.value(vipTokenKey).toString();
    if (oldToken.isEmpty() && oldVipToken.isEmpty()) {
        // Empty token keys left in the settings are cleared before the secret store is read.
        if (m_settings.contains(tokenKey) || m_settings.contains(vipTokenKey)) {
            m_settings.remove(tokenKey);
            m_settings.remove(vipTokenKey);
            m_settings.sync();
        }
        readTokens();
        return record;
    }

    record.token = oldToken;
    record.vipToken = oldVipToken;
    // save moves the tokens: it removes them from the settings and writes them to the secret
    // store.
    save(record);
    // Queued so the signal arrives after load returns, once UserManager has connected to it.
    QMetaObject::invokeMethod(
        this, [this, oldToken, oldVipToken] { emit tokensLoaded(oldToken, oldVipToken); },
        Qt::QueuedConnection);
    return record;
}

void StoredLogin::readTokens()
{
    // Shared by both read callbacks. Each stores its value by key index, so completion order does
    // not matter, and the one that brings outstanding to 0 emits tokensLoaded.
    struct Pending
    {
        QString values[2];
        int outstanding = 2;
    };
    auto pending = std::make_shared<Pending>();
    const QString keys[2] = { tokenKey, vipTokenKey };
    for (int i = 0; i < 2; ++i) {
        m_secrets.read(keys[i], this, [this, pending, i](const SecretStore::Result &result) {
            if (result.status == SecretStore::Status::Unavailable)
                secretStoreUnavailable(result.error);
            // An unavailable store still counts down with the result's value, so tokensLoaded is
            // still emitted once.
            pending->values[i] = result.value;
            if (--pending->outstanding == 0)
                emit tokensLoaded(pending->values[0], pending->values[1]);
        });
    }
}

void StoredLogin::save(const LoginRecord &record)
{
    const int generation = ++m_generation;
    m_settings.setValue(useridKey, record.userid);
    m_settings.setValue(nicknameKey, record.nickname);
    m_settings.setValue(avatarKey, record.avatarUrl);
    m_settings.setValue(isVipKey, record.isVip);
    m_settings.setValue(vipTypeKey, record.vipType);
    // Tokens are removed from the settings file so they are kept only through the secret store.
    m_settings.remove(tokenKey);
    m_settings.remove(vipTokenKey);
    m_settings.sync();

    writeSecret(tokenKey, record.token, generation);
    writeSecret(vipTokenKey, record.vipToken, generation);
}

void StoredLogin::writeSecret(const QString &key, const QString &value, int generation)
{
    auto done = [this, generation](const SecretStore::Result &result) {
        if (result.status != SecretStore::Status::Unavailable)
            return;
        secretStoreUnavailable(result.error);
        // Without its token the stored profile would only mislead the next start.
        if (generation == m_generation)
            removeProfile();
    };
    // An empty value deletes the key instead of storing it, so a login without a vip token clears
    // the old one.
    if (value.isEmpty())
        m_secrets.remove(key, this, done);
    else
        m_secrets.write(key, value, this, done);
}

void StoredLogin::remove()
{
    // Raising the generation keeps failures of an earlier save from acting after this removal.
    ++m_generation;
    removeProfile();
    const auto done = [this](const SecretStore::Result &result) {
        if (result.status == SecretStore::Status::Unavailable)
            secretStoreUnavailable(result.error);
    };
    m_secrets.remove(tokenKey, this, done);
    m_secrets.remove(vipTokenKey, this, done);
}

void StoredLogin::removeProfile()
{
    // The token keys are included to clear tokens still held in the settings.
    for (const QString &key :
         { tokenKey, useridKey, nicknameKey, avatarKey, isVipKey, vipTypeKey, vipTokenKey })
        m_settings.remove(key);
    m_settings.sync();
}

void StoredLogin::secretStoreUnavailable(const QString &error)
{
    if (m_warned)
        return;
    m_warned = true;
    qCWarning(lcAccount).noquote()
        << "系统密钥库不可用，登录令牌只保留在本次运行中，下次启动需要重新登录:" << error;
}
