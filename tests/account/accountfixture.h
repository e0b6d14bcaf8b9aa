#pragma once

#include "account/usermanager.h"
#include "platform/secretstore.h"
#include "scriptedhttpserver.h"
#include "testsupport.h"

#include <memory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Fresh settings and cache folders for each test, an empty secret store and a
// scripted music service.
class AccountFixture
{
public:
    AccountFixture()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        m_cacheDir = TestSupport::useFreshCacheDir();
        m_server.useAsService();
        clearSecrets();
    }

    ScriptedHttpServer &server() { return m_server; }
    QString cachePath() const { return m_cacheDir->path(); }

    static QString settingsFile()
    {
        return QSettings(QStringLiteral("MireloMusic"), QStringLiteral("UserConfig")).fileName();
    }

    // The stored secret, or an empty text when there is none or no store.
    static QString storedSecret(const QString &key)
    {
        SecretStore::Result outcome;
        bool done = false;
        QObject context;
        SecretStore(QStringLiteral("MireloMusic"))
            .read(key, &context, [&](const SecretStore::Result &result) {
                outcome = result;
                done = true;
            });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("secret store read did not finish");
        return outcome.value;
    }

    static void clearSecrets()
    {
        int outstanding = 2;
        QObject context;
        const SecretStore store(QStringLiteral("MireloMusic"));
        for (const char *key : { "token", "vipToken" })
            store.remove(QLatin1String(key), &context,
                         [&](const SecretStore::Result &) { --outstanding; });
        if (!QTest::qWaitFor([&] { return outstanding == 0; }, 10000))
            qWarning("secret store removal did not finish");
    }

    // A user manager whose stored login has been read.
    static std::unique_ptr<UserManager> readyManager()
    {
        auto manager = std::make_unique<UserManager>();
        QSignalSpy loaded(manager.get(), &UserManager::storedLoginLoaded);
        if (!loaded.wait(10000))
            qWarning("stored login was not read in time");
        return manager;
    }

    // Logs in by password through the scripted service.
    void logIn(UserManager &manager, const QByteArray &reply)
    {
        m_server.queueReply(QStringLiteral("/api/login"), ScriptedReply::json(reply));
        QSignalSpy success(&manager, &UserManager::loginSuccess);
        manager.login(QStringLiteral("user"), QStringLiteral("password"));
        if (!success.wait(5000))
            qWarning("login did not succeed");
    }

    // Sends a request that goes out even logged out and waits for its answer,
    // by which time a request the manager was asked for before it would have
    // reached the server. Returns the paths the server has seen since `mark`
    // (an earlier requests().size()), the round trip's own last.
    QStringList pathsAfterRoundTrip(UserManager &manager, int mark = 0)
    {
        QSignalSpy answered(&manager, &UserManager::captchaSent);
        manager.sendCaptcha(QStringLiteral("13800138000"));
        if (!answered.wait(5000))
            qWarning("the round trip was not answered");
        QStringList paths;
        const QList<RecordedRequest> sent = m_server.requests();
        for (int i = mark; i < sent.size(); ++i)
            paths << sent.at(i).path;
        return paths;
    }

    static QByteArray loginReply(const QString &token, const QString &vipToken = QString(),
                                 const QJsonValue &userid = 123,
                                 const QString &nickname = QStringLiteral("小明"))
    {
        const QJsonObject data { { QStringLiteral("token"), token },
                                 { QStringLiteral("userid"), userid },
                                 { QStringLiteral("nickname"), nickname },
                                 { QStringLiteral("pic"), QStringLiteral("http://img/avatar.jpg") },
                                 { QStringLiteral("is_vip"), 1 },
                                 { QStringLiteral("vip_type"), 2 },
                                 { QStringLiteral("vip_token"), vipToken } };
        return QJsonDocument(QJsonObject { { QStringLiteral("status"), 1 },
                                           { QStringLiteral("data"), data } })
            .toJson(QJsonDocument::Compact);
    }

private:
    QTemporaryDir m_settingsDir;
    std::unique_ptr<QTemporaryDir> m_cacheDir;
    ScriptedHttpServer m_server;
};
