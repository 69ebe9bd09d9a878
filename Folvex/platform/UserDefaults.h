#pragma once

#include <QSettings>
#include <QVariantMap>
#include <mutex>
#include <optional>

// The user's preferences: values stored in an INI file over defaults that are registered at
// each start and never written. A stored value of the wrong kind reads as the registered
// default, so a damaged file never stops the program. Any thread.
class UserDefaults
{
public:
    // The application's preferences, in the XDG configuration folder ($XDG_CONFIG_HOME/Folvex).
    static UserDefaults &standard();
    // Preferences kept in the INI file at `path`.
    explicit UserDefaults(const QString &path);

    // Adds to the registered defaults (a key registered again takes the new value).
    void registerDefaults(const QVariantMap &defaults);
    QVariant registeredDefault(const QString &key) const;

    bool hasStoredValue(const QString &key) const;
    // The stored value, else the registered default; an invalid QVariant when neither exists.
    QVariant objectForKey(const QString &key) const;
    void setObject(const QString &key, const QVariant &value);
    void removeObject(const QString &key);
    // Writes pending changes to the file.
    void synchronize();

    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    float floatForKey(const QString &key) const;
    // A null QString when neither a stored nor a registered value is text.
    QString stringForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;
    // The stored value when it is one of that kind, else none; registered defaults are not read.
    std::optional<bool> storedBool(const QString &key) const;
    std::optional<qint64> storedInteger(const QString &key) const;
    // The INI file the values are kept in.
    QString fileName() const { return m_settings.fileName(); }

private:
    template<typename T>
    T typedValue(const QString &key, std::optional<T> (*read)(const QVariant &)) const;

    mutable std::mutex m_mutex;
    QSettings m_settings;
    QVariantMap m_registered;
};
