/*
 * Forwards a keychain action to its module's entry point, looked up once and kept even when null,
 * so a failure is not retried.
 */
#include "platform/PlatformKeychain.h"

#include "platform/PlatformModule.h"

namespace qbpdf {

bool runKeychainAction(KeychainAction action, const QString &service, const QString &key, QString &password)
{
    static const auto run = reinterpret_cast<PlatformKeychainRun>(platformModuleEntry(
        QStringLiteral(QBPDFKIT_KEYCHAIN_FILE), kPlatformKeychainRunSymbol, QStringLiteral("keychain module")));
    return run && run(action, service, key, password);
}

} // namespace qbpdf
