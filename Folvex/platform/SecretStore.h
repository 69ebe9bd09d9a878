#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The desktop's secret store, item by item: a secret is read, written and removed by its
// item's name. Answers arrive later, on the calling thread's event loop. Main thread.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The item's secret, or none when there is none or it cannot be read.
    virtual void read(const QString &item, std::function<void(std::optional<QByteArray>)> done) = 0;
    virtual void write(const QString &item, const QByteArray &secret) = 0;
    virtual void remove(const QString &item) = 0;
};
