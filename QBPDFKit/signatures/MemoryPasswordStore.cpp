/*
 * Keeps passwords in a map in memory, with one mutex held for the whole of each operation.
 */
#include <QBPDFKit/signatures/MemoryPasswordStore.h>

namespace qbpdf {

bool MemoryPasswordStore::writePassword(const QString &key, const QString &password)
{
    std::lock_guard guard(m_mutex);
    m_passwords.insert(key, password);
    return true;
}

std::optional<QString> MemoryPasswordStore::readPassword(const QString &key)
{
    std::lock_guard guard(m_mutex);
    const auto found = m_passwords.constFind(key);
    // The value is copied while the lock is held, so later writes don't affect the caller.
    return found == m_passwords.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

bool MemoryPasswordStore::deletePassword(const QString &key)
{
    std::lock_guard guard(m_mutex);
    return m_passwords.remove(key) > 0;
}

}
