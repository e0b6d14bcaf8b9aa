/*
 * Wraps QtKeychain jobs behind read, write and remove. Each creates a job for the service, hands
 * it to run, and gets its finished signal back as a Result built by resultOf. Jobs delete
 * themselves once done. The connection is tied to the caller's context object, so the callback is
 * dropped when that object goes first.
 */
#include "secretstore.h"

#include <qt6keychain/keychain.h>

namespace {

SecretStore::Result resultOf(const QKeychain::Job *job)
{
    SecretStore::Result result;
    // Only a missing entry is told apart; every other error code becomes Unavailable and carries
    // the store's message.
    switch (job->error()) {
    case QKeychain::NoError:
        result.status = SecretStore::Status::Ok;
        // Only a read job has data to return, so write and delete results leave value empty.
        if (auto *read = qobject_cast<const QKeychain::ReadPasswordJob *>(job))
            result.value = read->textData();
        break;
    case QKeychain::EntryNotFound:
        result.status = SecretStore::Status::NotFound;
        break;
    default:
        result.status = SecretStore::Status::Unavailable;
        result.error = job->errorString();
        break;
    }
    return result;
}

// Starts a job whose result goes to `done` while `context` lives.
void run(QKeychain::Job *job, const QString &key, QObject *context, SecretStore::Callback done)
{
    job->setAutoDelete(true);
    // Never fall back to a plain settings file.
    job->setInsecureFallback(false);
    job->setKey(key);
    // With context as the receiver, Qt breaks this connection when context is destroyed, so done
    // is never called on a dead caller.
    QObject::connect(
        job, &QKeychain::Job::finished, context,
        [done = std::move(done)](QKeychain::Job *finished) { done(resultOf(finished)); });
    job->start();
}

} // namespace

SecretStore::SecretStore(const QString &service)
    : m_service(service)
{
}

void SecretStore::read(const QString &key, QObject *context, Callback done) const
{
    run(new QKeychain::ReadPasswordJob(m_service), key, context, std::move(done));
}

void SecretStore::write(const QString &key, const QString &value, QObject *context,
                        Callback done) const
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    run(job, key, context, std::move(done));
}

void SecretStore::remove(const QString &key, QObject *context, Callback done) const
{
    // Stores differ on whether a missing entry is an error; it is not one here.
    run(new QKeychain::DeletePasswordJob(m_service), key, context,
        [done = std::move(done)](const Result &result) {
            // The caller's callback is wrapped, so remove reports Ok for both a deleted and an
            // absent entry.
            Result normalised = result;
            if (normalised.status == Status::NotFound)
                normalised.status = Status::Ok;
            done(normalised);
        });
}
