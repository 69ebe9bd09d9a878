#include <QBPDFKit/signatures/KeychainPasswordStore.h>

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace qbpdf {

namespace {

// Runs the job to its end and answers whether it succeeded.
bool finished(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

}

bool KeychainPasswordStore::writePassword(const QString &key, const QString &password)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(password);
    return finished(job);
}

std::optional<QString> KeychainPasswordStore::readPassword(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    return finished(job) ? std::optional<QString>(job.textData()) : std::nullopt;
}

bool KeychainPasswordStore::deletePassword(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    return finished(job);
}

}
