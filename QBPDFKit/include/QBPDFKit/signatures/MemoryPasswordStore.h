#pragma once

#include <QBPDFKit/signatures/PasswordStore.h>

#include <QHash>

#include <mutex>

namespace qbpdf {

// Passwords held in this process only: for tests and headless runs.
class QBPDFKIT_EXPORT MemoryPasswordStore : public PasswordStore
{
public:
    bool writePassword(const QString &key, const QString &password) override;
    std::optional<QString> readPassword(const QString &key) override;
    bool deletePassword(const QString &key) override;

private:
    std::mutex m_mutex;
    QHash<QString, QString> m_passwords;
};

}
