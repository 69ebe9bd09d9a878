/*
 * Keeps settings in two layers, values stored in an INI file and defaults registered in memory,
 * with a stored value going first. The typed getters share typedValue, which applies a read
 * function to the stored value, then to the registered one, and ends at the type's
 * default-constructed value. The stored getters look at the file layer alone. Both layers are read
 * and changed under m_mutex.
 */
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// INI files keep numbers and booleans as text, so every reader accepts both forms and refuses
// anything else.
std::optional<bool> readBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    // Numbers pass as their text: 1 is true, while 2 matches neither list and gives nothing.
    if (text == u"true" || text == u"yes" || text == u"1")
        return true;
    if (text == u"false" || text == u"no" || text == u"0")
        return false;
    return std::nullopt;
}

std::optional<qint64> readInteger(const QVariant &value)
{
    bool ok = false;
    // Whole numbers are tried first because a double holds them all exactly only up to 2^53; "2.7"
    // fails here and is cut to 2 below.
    const qint64 integer = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return integer;
    const double real = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<qint64>(qint64(real)) : std::nullopt;
}

std::optional<float> readFloat(const QVariant &value)
{
    bool ok = false;
    const float real = value.toString().trimmed().toFloat(&ok);
    return ok ? std::optional<float>(real) : std::nullopt;
}

std::optional<QString> readString(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString();
    return std::nullopt;
}

std::optional<QVariantList> readArray(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return std::nullopt;
}

std::optional<QVariantMap> readDictionary(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

std::optional<QDateTime> readDate(const QVariant &value)
{
    const QDateTime date = value.typeId() == QMetaType::QDateTime
        ? value.toDateTime() : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

QString standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/Folvex/Folvex.conf"_s;
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults(standardPath());
    return defaults;
}

UserDefaults::UserDefaults(const QString &path)
    : m_settings(path, QSettings::IniFormat)
{
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    std::scoped_lock lock(m_mutex);
    // Keys registered before are replaced and the others stay; none of this is written to the
    // file.
    m_registered.insert(defaults);
}

QVariant UserDefaults::registeredDefault(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    return m_registered.value(key);
}

bool UserDefaults::hasStoredValue(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    return m_settings.contains(key);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    // No type check here, unlike the typed getters: a number or boolean read from the INI file can
    // come back as text.
    return m_settings.contains(key) ? m_settings.value(key) : m_registered.value(key);
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    std::scoped_lock lock(m_mutex);
    m_settings.setValue(key, value);
}

void UserDefaults::removeObject(const QString &key)
{
    std::scoped_lock lock(m_mutex);
    // The registered default shows again after this. QSettings also removes the keys below `key`
    // as a group, and all keys for an empty one.
    m_settings.remove(key);
}

void UserDefaults::synchronize()
{
    std::scoped_lock lock(m_mutex);
    // Writes pending changes and also takes in those that other processes made to the file.
    m_settings.sync();
}

template<typename T>
T UserDefaults::typedValue(const QString &key, std::optional<T> (*read)(const QVariant &)) const
{
    std::scoped_lock lock(m_mutex);
    if (m_settings.contains(key)) {
        // A stored value of the wrong form does not hide the default: "maybe" under a boolean key
        // registered as true gives true.
        if (const std::optional<T> stored = read(m_settings.value(key)))
            return *stored;
    }
    const QVariant registered = m_registered.value(key);
    return registered.isValid() ? read(registered).value_or(T()) : T();
}

bool UserDefaults::boolForKey(const QString &key) const { return typedValue<bool>(key, readBool); }
qint64 UserDefaults::integerForKey(const QString &key) const { return typedValue<qint64>(key, readInteger); }
float UserDefaults::floatForKey(const QString &key) const { return typedValue<float>(key, readFloat); }
QString UserDefaults::stringForKey(const QString &key) const { return typedValue<QString>(key, readString); }
QVariantList UserDefaults::arrayForKey(const QString &key) const { return typedValue<QVariantList>(key, readArray); }
QVariantMap UserDefaults::dictionaryForKey(const QString &key) const { return typedValue<QVariantMap>(key, readDictionary); }
QDateTime UserDefaults::dateForKey(const QString &key) const { return typedValue<QDateTime>(key, readDate); }

std::optional<bool> UserDefaults::storedBool(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    // Nothing means either no stored value or one that does not read as a boolean; a registered
    // default is not consulted.
    return m_settings.contains(key) ? readBool(m_settings.value(key)) : std::nullopt;
}

std::optional<qint64> UserDefaults::storedInteger(const QString &key) const
{
    std::scoped_lock lock(m_mutex);
    return m_settings.contains(key) ? readInteger(m_settings.value(key)) : std::nullopt;
}
