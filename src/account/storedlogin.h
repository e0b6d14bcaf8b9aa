#pragma once

#include "loginrecord.h"
#include "platform/secretstore.h"

#include <QObject>
#include <QSettings>
#include <QString>

// Keeps the login across runs: the profile in the per-user settings store
// ("MireloMusic"/"UserConfig"), the two token values in the operating
// system's secret store. When no secret store is reachable the tokens are
// not written anywhere; one warning is logged and the stored profile is
// dropped, so the next start begins logged out.
class StoredLogin : public QObject
{
    Q_OBJECT

public:
    explicit StoredLogin(QObject *parent = nullptr);

    // The stored login. The tokens are included when an earlier run left
    // them in the settings (they are then moved into the secret store);
    // otherwise they follow through tokensLoaded. tokensLoaded is emitted
    // once in either case.
    LoginRecord load();
    void save(const LoginRecord &record);
    void remove();

signals:
    void tokensLoaded(const QString &token, const QString &vipToken);

private:
    void readTokens();
    void writeSecret(const QString &key, const QString &value, int generation);
    void secretStoreUnavailable(const QString &error);
    void removeProfile();

    QSettings m_settings;
    SecretStore m_secrets;
    // Counts saves and removals, so a late failure only undoes its own save.
    int m_generation = 0;
    bool m_warned = false;
};
