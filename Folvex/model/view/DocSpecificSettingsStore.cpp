/*
 * Keeps view settings per document in an INI file, so that they can follow a file that is moved or
 * renamed. Two maps work together: one from path to settings entry, the other from file identity
 * (volume and inode) to the path last seen. Reading tries the path first and the identity second,
 * and may update the maps on the way; saving writes both. Settings in the older preferences format
 * are converted separately.
 */
#include "model/view/DocSpecificSettingsStore.h"

#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace {

// udev names each filesystem it knows by its UUID here.
const QString uuidFolder = u"/dev/disk/by-uuid"_s;

std::optional<QString> filesystemUuid(dev_t device)
{
    // QDir::System is needed for links that lead to device files, which QDir::Files alone leaves
    // out.
    QDirIterator links(uuidFolder, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (links.hasNext()) {
        const QString link = links.next();
        struct stat target {};
        // stat follows the link to the disk's device node, whose st_rdev is the number that files
        // on that disk report as st_dev.
        if (::stat(QFile::encodeName(link).constData(), &target) == 0 && S_ISBLK(target.st_mode)
            && target.st_rdev == device)
            return links.fileName();
    }
    return std::nullopt;
}

} // namespace

DocSpecificSettingsStore::DocSpecificSettingsStore(const UserDefaults &preferences)
{
    const QFileInfo file(preferences.fileName());
    // Drops only the last suffix: "app.conf" gives "app.docSpecific.conf" in the same folder.
    m_settingsPath = file.dir().filePath(file.completeBaseName() + u".docSpecific.conf"_s);
}

DocSpecificSettingsStore::DocSpecificSettingsStore(const QString &settingsPath)
    : m_settingsPath(settingsPath)
{
}

// Doesn't resolve symbolic links: "/a/../b.pdf" simply gives "/b.pdf". uniqueKey does follow them,
// so two links to one file differ in path but share the identity.
QString DocSpecificSettingsStore::pathKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> DocSpecificSettingsStore::uniqueKey(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        QBLogging::write(u"Couldn't stat file at %1"_s.arg(path));
        return std::nullopt;
    }
    // A volume without a UUID (a network or overlay filesystem) is named by its device number.
    const QString volume = filesystemUuid(status.st_dev).value_or(QString::number(quint64(status.st_dev)));
    return u"%1:%2"_s.arg(volume).arg(quint64(status.st_ino));
}

std::optional<QVariantMap> DocSpecificSettingsStore::settingsForFile(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    const QString pathKey = DocSpecificSettingsStore::pathKey(path);
    const std::optional<QString> uniqueKey = DocSpecificSettingsStore::uniqueKey(path);
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    QVariantMap paths = settings.value(pathsKey).toMap();
    QVariantMap ids = settings.value(idsKey).toMap();

    // The path wins over the identity, so a document replaced by a new file at the same place
    // keeps its settings. If stat failed, the entry is still returned and the identities are left
    // alone.
    if (const auto found = paths.constFind(pathKey); found != paths.constEnd()) {
        const QVariantMap entry = found->toMap();
        const QString storedKey = entry.value(uniqueKeyKey).toString();
        if (uniqueKey && storedKey != *uniqueKey) {
            // The file at this path was replaced, so it has a new identity.
            ids.remove(storedKey);
            ids.insert(*uniqueKey, pathKey);
            settings.setValue(idsKey, ids);
        }
        return entry.isEmpty() ? std::nullopt : std::optional(entry);
    }
    if (!uniqueKey)
        return std::nullopt;
    const QString lastSeenAt = ids.value(*uniqueKey).toString();
    const QVariantMap entry = paths.value(lastSeenAt).toMap();
    if (lastSeenAt.isEmpty() || entry.isEmpty()) {
        // An identity that leads to no entry any more is dropped; the settings are written only if
        // something was removed.
        if (ids.remove(*uniqueKey) > 0)
            settings.setValue(idsKey, ids);
        return std::nullopt;
    }
    // The file moved or was renamed: its entry follows it.
    paths.remove(lastSeenAt);
    paths.insert(pathKey, entry);
    ids.insert(*uniqueKey, pathKey);
    settings.setValue(pathsKey, paths);
    settings.setValue(idsKey, ids);
    return entry;
}

// Replaces the whole stored entry, without merging. Returns false, with nothing stored, for an
// empty path or a file that stat can't reach.
bool DocSpecificSettingsStore::saveForFile(const QString &path, QVariantMap entry) const
{
    const std::optional<QString> uniqueKey = DocSpecificSettingsStore::uniqueKey(path);
    if (path.isEmpty() || !uniqueKey)
        return false;
    const QString pathKey = DocSpecificSettingsStore::pathKey(path);
    entry.insert(uniqueKeyKey, *uniqueKey);
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    QVariantMap paths = settings.value(pathsKey).toMap();
    QVariantMap ids = settings.value(idsKey).toMap();
    paths.insert(pathKey, entry);
    ids.insert(*uniqueKey, pathKey);
    settings.setValue(pathsKey, paths);
    settings.setValue(idsKey, ids);
    return true;
}

// Missing numbers read as 0, and a view state other than 1 becomes 0. A zoom that is missing, 0 or
// negative keeps the default of ViewSettings.
ViewSettings DocSpecificSettingsStore::fromOldFormat(const QVariantMap &oldEntry)
{
    ViewSettings settings;
    settings.startPage = std::max<qint64>(0, oldEntry.value(u"startPage"_s).toLongLong());
    settings.viewState = oldEntry.value(u"viewState"_s).toInt() == 1 ? 1 : 0;
    if (const float zoom = oldEntry.value(u"zoom"_s).toFloat(); zoom > 0)
        settings.zoom = zoom;
    settings.viewingScale = oldEntry.value(u"viewingScale"_s).toInt();
    if (oldEntry.contains(u"contentWidth"_s))
        settings.contentSize = {oldEntry.value(u"contentWidth"_s).toDouble(), oldEntry.value(u"contentHeight"_s).toDouble()};
    return settings;
}

std::optional<ViewSettings> DocSpecificSettingsStore::takeFromOldMemory(UserDefaults &preferences, const QString &permanentID)
{
    QVariantMap memory = preferences.dictionaryForKey(oldMemoryKey);
    const QVariant oldEntry = memory.take(permanentID);
    if (oldEntry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    // Storing the reduced map makes this a one-time move: a second call for the same ID finds
    // nothing.
    preferences.setObject(oldMemoryKey, memory);
    return fromOldFormat(oldEntry.toMap());
}
