#pragma once

#include "platform/SecretStore.h"

// The secret store through QtKeychain (the desktop's Secret Service, else KWallet), under the
// service name "Folvex". Failures are logged without the secret. Main thread.
class KeychainSecretStore : public SecretStore
{
public:
    void read(const QString &item, std::function<void(std::optional<QByteArray>)> done) override;
    void write(const QString &item, const QByteArray &secret) override;
    void remove(const QString &item) override;
};
