/*
 * Passes password operations on to the platform keychain under one service name. The helper has a
 * single text argument for both directions: input when writing, output when reading.
 */
#include <QBPDFKit/signatures/KeychainPasswordStore.h>

#include "platform/PlatformKeychain.h"

namespace qbpdf {

bool KeychainPasswordStore::writePassword(const QString &key, const QString &password)
{
    // A local copy, because that argument must be modifiable and the parameter is const.
    QString written = password;
    return runKeychainAction(KeychainAction::Write, m_service, key, written);
}

std::optional<QString> KeychainPasswordStore::readPassword(const QString &key)
{
    QString password;
    return runKeychainAction(KeychainAction::Read, m_service, key, password) ? std::optional<QString>(password)
                                                                             : std::nullopt;
}

bool KeychainPasswordStore::deletePassword(const QString &key)
{
    QString none;
    return runKeychainAction(KeychainAction::Delete, m_service, key, none);
}

}
