#pragma once

#include <functional>
#include <QObject>
#include <QString>

// The operating system's protected per-user secret store (Secret Service on
// Linux, Credential Manager on Windows, Keychain on macOS). Every operation is
// asynchronous; its callback runs on the calling thread, and not at all when
// `context` is destroyed first. Secrets are never kept in plain files: when
// no store is reachable the operation reports Unavailable.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound,
        Unavailable,
    };

    struct Result
    {
        Status status = Status::Ok;
        QString value; // the secret read; empty for other operations
        QString error; // the store's description of a failure; never holds a secret
    };
    using Callback = std::function<void(const Result &result)>;

    explicit SecretStore(const QString &service);

    QString service() const { return m_service; }

    void read(const QString &key, QObject *context, Callback done) const;
    void write(const QString &key, const QString &value, QObject *context, Callback done) const;
    // Removing an entry that does not exist succeeds.
    void remove(const QString &key, QObject *context, Callback done) const;

private:
    QString m_service;
};
