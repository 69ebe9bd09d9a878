#pragma once

#include "platform/SecretStore.h"

#include <QTimer>
#include <map>

// The secret store of the tests: items in memory, answered on a later turn as the desktop's is.
class MemorySecretStore : public SecretStore
{
public:
    void read(const QString &item, std::function<void(std::optional<QByteArray>)> done) override
    {
        const auto found = items.find(item);
        const auto value = found == items.end() ? std::nullopt : std::optional(found->second);
        QTimer::singleShot(0, [done, value] { done(value); });
    }
    void write(const QString &item, const QByteArray &secret) override { items[item] = secret; }
    void remove(const QString &item) override { items.erase(item); }

    std::map<QString, QByteArray> items;
};
