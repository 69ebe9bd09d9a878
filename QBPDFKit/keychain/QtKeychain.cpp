// The keychain module: the desktop's secret store through QtKeychain.
#include "platform/PlatformKeychain.h"

#include <QEventLoop>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// Only Write uses the password. Any action other than Write or Read ends up at the delete job
// after the switch.
std::unique_ptr<QKeychain::Job> jobFor(qbpdf::KeychainAction action, const QString &service, const QString &password)
{
    switch (action) {
    case qbpdf::KeychainAction::Write: {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
        job->setTextData(password);
        return job;
    }
    case qbpdf::KeychainAction::Read:
        return std::make_unique<QKeychain::ReadPasswordJob>(service);
    case qbpdf::KeychainAction::Delete:
        break;
    }
    return std::make_unique<QKeychain::DeletePasswordJob>(service);
}

// Runs the job to its end and answers whether it succeeded.
bool finished(QKeychain::Job &job)
{
    QEventLoop loop;
    // The loop's quit is connected before the job starts, so the end of the job cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The caller's unique_ptr owns the job, and its error and text are read after it finishes, so
    // the job must not delete itself.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

}

extern "C" bool QBPDFKitKeychainRun(qbpdf::KeychainAction action, const QString &service, const QString &key,
                                    QString &password)
{
    const auto job = jobFor(action, service, password);
    job->setKey(key);
    if (!finished(*job))
        return false;
    // jobFor makes a ReadPasswordJob for exactly this action, which is what makes the cast valid.
    // After a failed job the caller's password is left untouched.
    if (action == qbpdf::KeychainAction::Read)
        password = static_cast<QKeychain::ReadPasswordJob &>(*job).textData();
    return true;
}
