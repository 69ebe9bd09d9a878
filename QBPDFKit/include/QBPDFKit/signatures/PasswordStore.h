#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>

#include <optional>

namespace qbpdf {

// Where the passwords of signing identities are kept. The desktop's secret store in use;
// a memory store in tests and headless runs, so that no password is ever written in the clear.
class QBPDFKIT_EXPORT PasswordStore
{
public:
    virtual ~PasswordStore() = default;
    virtual bool writePassword(const QString &key, const QString &password) = 0;
    virtual std::optional<QString> readPassword(const QString &key) = 0;
    virtual bool deletePassword(const QString &key) = 0;
};

}
