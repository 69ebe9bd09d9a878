#pragma once

#include <QString>
#include <optional>

namespace qbpdf {

// The desktop's secret store, reached through the keychain module (QBPDFKitKeychain), loaded on
// first use: it brings the session bus with it. Each call waits for the store's answer.

enum class KeychainAction { Write, Read, Delete };

// The module's entry point: does `action` on the password under `service` and `key` (`password`
// is written, or set to what was read) and answers whether the store did it.
using PlatformKeychainRun = bool (*)(KeychainAction action, const QString &service, const QString &key,
                                     QString &password);
inline constexpr char kPlatformKeychainRunSymbol[] = "QBPDFKitKeychainRun";

// False when the store refuses or the module cannot be loaded.
bool runKeychainAction(KeychainAction action, const QString &service, const QString &key, QString &password);

} // namespace qbpdf
