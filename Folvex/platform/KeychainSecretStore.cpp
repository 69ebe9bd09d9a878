/*
 * Runs each keychain request as an asynchronous job that deletes itself once finished. Reading,
 * writing and removing differ only in the job type, the set-up and what is done with the result.
 */
#include "platform/KeychainSecretStore.h"

#include "platform/QBLogging.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"Folvex"_s;

template<typename Job>
void startJob(const QString &item, std::function<void(Job &)> finished, const std::function<void(Job &)> &setUp = {})
{
    auto *job = new Job(kService);
    job->setAutoDelete(true);
    job->setKey(item);
    // Set-up runs here, before the job starts and before this function returns, so a caller's
    // set-up may capture its arguments by reference.
    if (setUp)
        setUp(*job);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished = std::move(finished), job] {
        // A missing entry is an ordinary answer and is not logged.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            QBLogging::write(u"Secret store: %1"_s.arg(job->errorString()));
        finished(*job);
    });
    job->start();
}

} // namespace

void KeychainSecretStore::read(const QString &item, std::function<void(std::optional<QByteArray>)> done)
{
    startJob<QKeychain::ReadPasswordJob>(item, [done = std::move(done)](QKeychain::ReadPasswordJob &job) {
        // A missing entry and a failed read both reach the caller as nullopt.
        done(job.error() == QKeychain::NoError ? std::optional(job.binaryData()) : std::nullopt);
    });
}

void KeychainSecretStore::write(const QString &item, const QByteArray &secret)
{
    startJob<QKeychain::WritePasswordJob>(item, [](QKeychain::WritePasswordJob &) {},
                                          [&secret](QKeychain::WritePasswordJob &job) { job.setBinaryData(secret); });
}

void KeychainSecretStore::remove(const QString &item)
{
    startJob<QKeychain::DeletePasswordJob>(item, [](QKeychain::DeletePasswordJob &) {});
}
