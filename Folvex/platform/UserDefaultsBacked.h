#pragma once

#include "platform/UserDefaults.h"

#include <optional>
#include <type_traits>

// One setting kept in the user defaults under its own key, read and written there on every
// access: nothing is cached and nothing registered, so an absent key, or a stored value of
// another kind, reads as the default. Writing an empty optional removes the key. T is bool or
// qint64, or an optional of one. Any thread.
template<typename T>
class UserDefaultsBacked
{
public:
    UserDefaultsBacked(const QString &key, T defaultValue, UserDefaults &storage)
        : m_key(key), m_defaultValue(defaultValue), m_storage(storage)
    {
    }

    const QString &key() const { return m_key; }
    const T &defaultValue() const { return m_defaultValue; }

    T value() const
    {
        if (const auto stored = read(static_cast<Stored *>(nullptr)))
            return T(*stored);
        return m_defaultValue;
    }

    void setValue(const T &value)
    {
        if constexpr (isOptional) {
            if (!value)
                return m_storage.removeObject(m_key);
            m_storage.setObject(m_key, QVariant::fromValue(*value));
        } else {
            m_storage.setObject(m_key, QVariant::fromValue(value));
        }
    }

    // Stores the default (a value, not a removal).
    void reset() { setValue(m_defaultValue); }

private:
    template<typename U>
    struct Unwrapped
    {
        using type = U;
        static constexpr bool optional = false;
    };
    template<typename U>
    struct Unwrapped<std::optional<U>>
    {
        using type = U;
        static constexpr bool optional = true;
    };
    using Stored = typename Unwrapped<T>::type;
    static constexpr bool isOptional = Unwrapped<T>::optional;
    static_assert(std::is_same_v<Stored, bool> || std::is_same_v<Stored, qint64>);

    std::optional<bool> read(bool *) const { return m_storage.storedBool(m_key); }
    std::optional<qint64> read(qint64 *) const { return m_storage.storedInteger(m_key); }

    QString m_key;
    T m_defaultValue;
    UserDefaults &m_storage;
};
