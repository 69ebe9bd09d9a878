#pragma once

#include <QBPDFKit/signatures/PasswordStore.h>

namespace qbpdf {

// Passwords in the desktop's secret service, under the given service name. Each call waits
// for the secret service's answer in a local event loop.
class QBPDFKIT_EXPORT KeychainPasswordStore : public PasswordStore
{
public:
    explicit KeychainPasswordStore(const QString &service) : m_service(service) {}

    bool writePassword(const QString &key, const QString &password) override;
    std::optional<QString> readPassword(const QString &key) override;
    bool deletePassword(const QString &key) override;

private:
    QString m_service;
};

}
