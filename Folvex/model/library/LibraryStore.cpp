/*
 * Keeps the library as a folder of PDF files plus a property list that names them in display
 * order. m_entries mirrors that list and is none while it cannot be read; saving is then refused,
 * so the unread list is not overwritten. m_manifestBytes remembers the list as last read or
 * written, which lets the folder watcher tell a foreign change from the store's own save. Adding
 * writes the item files first and the list afterwards, and takes the files back when the list
 * cannot be saved.
 */
#include "model/library/LibraryStore.h"

#include "model/commands/ObjectPlacement.h"
#include "model/library/LibraryItemFile.h"
#include "platform/PropertyList.h"
#include "platform/QBLogging.h"
#include "platform/UniqueNames.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <cmath>

namespace {

// Picture height per whole pixel ratio of the screen.
constexpr int kThumbnailHeight = 24;

const QString kFilenameKey = QStringLiteral("filename");

// A name that stays inside the folder.
bool isUsableName(const QString &name)
{
    // The name comes from a list on disk and is later joined to the folder for reading, copying
    // and deleting, so it must not lead elsewhere. The test for ".." is a plain search, so
    // "a..b.pdf" is refused as well.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u"..") && !name.contains(QChar(0));
}

// The entries of a list's bytes (a missing file reads as no bytes, an empty list); none when
// the bytes are no list. Entries without a usable file name are left out with a log line.
std::optional<QList<QVariantMap>> entriesOf(const QByteArray &bytes, const QString &path)
{
    // Null stands for a missing file and gives an empty list; empty but not null goes on to the
    // parser. fileBytes() keeps the two apart.
    if (bytes.isNull())
        return QList<QVariantMap>();
    const std::optional<QVariant> list = PropertyList::read(bytes);
    if (!list || list->typeId() != QMetaType::QVariantList) {
        QBLogging::write(QStringLiteral("Library list %1 is not a list; it is left as it is").arg(path));
        return std::nullopt;
    }
    QList<QVariantMap> entries;
    for (const QVariant &element : list->toList()) {
        // toMap() gives an empty map for an element of another type, so the checks below can run
        // on whatever the list holds.
        const QVariantMap entry = element.toMap();
        const QVariant name = entry.value(kFilenameKey);
        if (element.typeId() != QMetaType::QVariantMap || name.typeId() != QMetaType::QString || !isUsableName(name.toString())) {
            QBLogging::write(QStringLiteral("Library entry without a usable file name ignored in %1").arg(path));
            continue;
        }
        entries.append(entry);
    }
    return entries;
}

// The file's bytes; null when it does not exist, empty-but-not-null when it cannot be read.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("");
    QByteArray bytes = file.readAll();
    // readAll() may give null for an empty file, which would then pass for a missing one.
    return bytes.isNull() ? QByteArray("") : bytes;
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves the former content in place.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QObject::tr("The file %1 could not be written: %2").arg(path, file.errorString());
    return false;
}

bool writeEntries(const QString &path, const QList<QVariantMap> &entries, QString *error)
{
    QVariantList list;
    for (const QVariantMap &entry : entries)
        list.append(entry);
    return writeWhole(path, PropertyList::xmlData(list), error);
}

} // namespace

QString LibraryStore::configuredFolder(const UserDefaults &defaults)
{
    const QString chosen = defaults.stringForKey(folderKey);
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Folvex/Library");
}

QString LibraryStore::thumbnailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Folvex/library_icons");
}

LibraryStore::LibraryStore(const QString &folder, QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LibraryStore::folderChanged);
    open(folder);
}

// Also used to change folders, so it first drops the old watch, entries and remembered bytes. If
// the folder cannot be made, m_entries stays none and m_problem tells why, which is the message
// saveLibrary() then reports.
void LibraryStore::open(const QString &folder)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_folder = QDir::cleanPath(folder);
    m_entries.reset();
    m_manifestBytes.clear();
    if (!QDir().mkpath(m_folder)) {
        m_problem = tr("The library folder %1 could not be made.").arg(m_folder);
        QBLogging::write(m_problem);
        emit libraryDidUpdate();
        return;
    }
    // Watching starts before loading, so that a change made during the load still brings a signal.
    m_watcher.addPath(m_folder);
    loadLibrary();
    reconcileLibrary();
}

QString LibraryStore::manifestPath() const
{
    return m_folder + u'/' + manifestName;
}

QVariantMap LibraryStore::entry(qsizetype index) const
{
    return index >= 0 && index < count() ? m_entries->at(index) : QVariantMap();
}

// An empty path means there is no such item; the methods below use it as their range check.
QString LibraryStore::itemPathAtIndex(qsizetype index) const
{
    return index >= 0 && index < count() ? m_folder + u'/' + m_entries->at(index).value(kFilenameKey).toString() : QString();
}

QString LibraryStore::thumbnailPath(const QString &itemFile, int height) const
{
    const int ratio = height / kThumbnailHeight;
    const QString scale = ratio > 1 ? QStringLiteral("@%1x").arg(ratio) : QString();
    return thumbnailFolder() + u'/' + QFileInfo(itemFile).completeBaseName() + QStringLiteral("_thumb") + scale + QStringLiteral(".png");
}

QStringList LibraryStore::conflictCopies() const
{
    // The pattern is wide enough to match names with something added before the ending, such as
    // "libraryManifest 2.plist". The list in use is taken out of the result.
    QStringList names = QDir(m_folder).entryList({QStringLiteral("libraryManifest*.plist")}, QDir::Files, QDir::Name);
    names.removeAll(manifestName);
    return names;
}

void LibraryStore::loadLibrary()
{
    const QString path = manifestPath();
    const QByteArray bytes = fileBytes(path);
    m_entries = entriesOf(bytes, path);
    // The bytes are remembered even when they are no list, so folderChanged() does not load the
    // same unreadable content again and again.
    m_manifestBytes = bytes;
    m_problem = m_entries ? QString() : tr("The library's list %1 could not be read.").arg(path);
    emit libraryDidUpdate();
}

bool LibraryStore::saveLibrary(QString *error)
{
    // Starts with the load problem, which is the reason to report when there are no entries; a
    // failed write replaces it.
    QString problem = m_problem;
    if (m_entries && writeEntries(manifestPath(), *m_entries, &problem)) {
        // Reading the file back makes the folder signal caused by this very save compare as
        // unchanged.
        m_manifestBytes = fileBytes(manifestPath());
        emit libraryDidUpdate();
        return true;
    }
    if (error)
        *error = problem;
    QBLogging::write(problem);
    return false;
}

// Merges by file name: entries already listed keep their place and content, and unknown ones go to
// the end. Needs a list that has been loaded, and does nothing when it could not be read.
void LibraryStore::reconcileLibrary()
{
    const QStringList copies = conflictCopies();
    if (copies.isEmpty() || !m_entries)
        return;
    QSet<QString> names;
    for (const QVariantMap &entry : std::as_const(*m_entries))
        names.insert(entry.value(kFilenameKey).toString());
    // An entry whose file has not arrived yet stays: the sync client brings it later.
    QStringList merged;
    for (const QString &name : copies) {
        const QString path = m_folder + u'/' + name;
        const std::optional<QList<QVariantMap>> entries = entriesOf(fileBytes(path), path);
        // A copy that cannot be read is left under its name and tried again at a later merge.
        if (!entries)
            continue;
        for (const QVariantMap &entry : *entries) {
            if (!names.contains(entry.value(kFilenameKey).toString())) {
                // Noting the name at once also keeps an entry found in two copies from being added
                // twice.
                names.insert(entry.value(kFilenameKey).toString());
                m_entries->append(entry);
            }
        }
        // Counts as merged even if it brought nothing new, so that it is put aside too.
        merged << path;
    }
    // The versions are put aside only once the merged list is written.
    if (merged.isEmpty() || !saveLibrary())
        return;
    // The added ending takes the copy out of the pattern in conflictCopies(). Otherwise each
    // folder change would merge it again and bring back entries removed since.
    for (const QString &path : std::as_const(merged))
        QFile::rename(path, uniquePath(path + QStringLiteral(".merged")));
}

void LibraryStore::folderChanged()
{
    // The list is loaded afresh before merging, as it may have changed along with the copies.
    if (!conflictCopies().isEmpty()) {
        loadLibrary();
        reconcileLibrary();
    } else if (fileBytes(manifestPath()) != m_manifestBytes) {
        // Reached only when the content differs: adding an item file also signals a folder change,
        // but needs no reload.
        loadLibrary();
    }
}

std::optional<QString> LibraryStore::addImprints(const Items &items, QString *error)
{
    QStringList errors;
    const auto names = addImprintGroups(1, [&items](qsizetype, QString *) { return std::optional(items); }, &errors);
    if (!names.first())
        *error = errors.first();
    return names.first();
}

// Makes and enters the groups one by one but saves the list only once, at the end. The result and
// `errors` get one entry per number, and a group that fails does not stop the others.
QList<std::optional<QString>> LibraryStore::addImprintGroups(qsizetype count, const ItemMaker &make, QStringList *errors)
{
    QList<std::optional<QString>> names;
    QStringList written;
    for (qsizetype number = 0; number < count; ++number) {
        QString error;
        std::optional<Items> items = make(number, &error);
        const std::optional<QString> path = items ? enterItem(*items, &error) : std::nullopt;
        names.append(path ? std::optional(QFileInfo(*path).fileName()) : std::nullopt);
        errors->append(error);
        if (path)
            written.append(*path);
    }
    QString error;
    if (written.isEmpty() || saveLibrary(&error))
        return names;
    // enterItem() puts each new entry in front, so the new ones are exactly the first
    // written.size(). With three groups of which one failed, two entries go. This holds only while
    // `make` leaves the list alone.
    m_entries->remove(0, written.size());
    for (const QString &path : std::as_const(written))
        QFile::remove(path);
    for (qsizetype number = 0; number < count; ++number) {
        // Groups that had failed before keep their own reason; only those undone here get the
        // error of the save.
        if (names[number]) {
            names[number].reset();
            (*errors)[number] = error;
        }
    }
    return names;
}

// Writes the item's file and puts its entry in front, but does not save the list: the caller must
// do that, or undo both.
std::optional<QString> LibraryStore::enterItem(const Items &items, QString *error)
{
    if (!m_entries) {
        *error = m_problem;
        return std::nullopt;
    }
    // Adding the same objects twice gives the same number, so a free name is sought; an empty path
    // means none was found.
    const QString path = uniquePath(m_folder + u'/' + QString::number(LibraryItemFile::nameNumber(items)) + QStringLiteral(".pdf"));
    if (path.isEmpty()) {
        *error = tr("The library has no free name for the item.");
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = LibraryItemFile::pdfData(items, error);
    if (!bytes || !writeWhole(path, *bytes, error))
        return std::nullopt;
    QVariantMap entry{{kFilenameKey, QFileInfo(path).fileName()}, {QStringLiteral("creationDate"), QDateTime::currentDateTimeUtc()}};
    if (const QString type = LibraryItemFile::typeName(items); !type.isNull())
        entry.insert(QStringLiteral("type"), type);
    // Comes after the file is written, so a failure above leaves the list untouched.
    m_entries->prepend(entry);
    return path;
}

std::optional<LibraryStore::Items> LibraryStore::imprintsAtIndex(qsizetype index, QString *error) const
{
    const QString path = itemPathAtIndex(index);
    if (path.isEmpty()) {
        *error = tr("The library has no item %1.").arg(index);
        return std::nullopt;
    }
    return ObjectPlacement::itemsOfOnePagePDF(path, error);
}

QImage LibraryStore::thumbnailAtIndex(qsizetype index, double pixelRatio)
{
    const QString item = itemPathAtIndex(index);
    if (item.isEmpty())
        return {};
    // Ratio 1.5 gives 48 and ratio 1 gives 24; a ratio below 1 is treated as 1.
    const int height = kThumbnailHeight * std::max(1, int(std::ceil(pixelRatio)));
    const QString path = thumbnailPath(item, height);
    // A stored picture that is missing or cannot be decoded loads as null and is made anew.
    if (QImage stored(path); !stored.isNull())
        return stored;
    const QImage made = LibraryItemFile::thumbnail(item, height);
    // Storing only saves time later: if it fails, that is logged and the picture is returned all
    // the same.
    if (!made.isNull() && QDir().mkpath(thumbnailFolder())) {
        QSaveFile file(path);
        if (!(file.open(QIODevice::WriteOnly) && made.save(&file, "PNG") && file.commit()))
            QBLogging::write(tr("The library picture %1 could not be written.").arg(path));
    }
    return made;
}

void LibraryStore::moveImprints(qsizetype from, qsizetype to)
{
    if (from >= 0 && to >= 0 && from < count() && to < count())
        m_entries->move(from, to);
    saveLibrary();
}

bool LibraryStore::removeImprintsAtIndex(qsizetype index)
{
    const QString item = itemPathAtIndex(index);
    if (item.isEmpty())
        return false;
    // The item's pictures go with it, since thumbnailAtIndex() prefers a stored picture and would
    // show the old one for a later item of the same name.
    QFile::remove(item);
    const QString base = QFileInfo(item).completeBaseName() + QStringLiteral("_thumb");
    QDir pictures(thumbnailFolder());
    // The wildcard alone is too wide: for 12.pdf it also finds "12_thumb_thumb.png", which belongs
    // to 12_thumb.pdf. Only the plain name and those with a scale after "@" are removed.
    for (const QString &picture : pictures.entryList({base + QStringLiteral("*.png")}, QDir::Files))
        if (picture == base + QStringLiteral(".png") || picture.startsWith(base + u'@'))
            pictures.remove(picture);
    m_entries->removeAt(index);
    saveLibrary();
    return true;
}

// Moves the items into another folder, merging them into a list already there, and ends by opening
// that folder. Items that cannot be copied stay in the old folder and its list, and the result is
// still true.
bool LibraryStore::migrateLibrary(const QString &folder, QString *error)
{
    const QString target = QDir::cleanPath(folder);
    if (target == m_folder)
        return true;
    if (!QDir().mkpath(target)) {
        *error = tr("The library folder %1 could not be made.").arg(target);
        return false;
    }
    const QString targetList = target + u'/' + manifestName;
    // Read before anything is copied, so an unreadable list in the target stops the move with both
    // folders' items as they were.
    std::optional<QList<QVariantMap>> targetEntries = entriesOf(fileBytes(targetList), targetList);
    if (!targetEntries) {
        *error = tr("The library's list %1 could not be read.").arg(targetList);
        return false;
    }
    QSet<QString> names;
    for (const QVariantMap &entry : std::as_const(*targetEntries))
        names.insert(entry.value(kFilenameKey).toString());
    // Files are copied, both lists written, and only then the originals removed: a stop at any
    // point leaves every item listed somewhere.
    QList<QVariantMap> left;
    QStringList moved;
    for (QVariantMap entry : m_entries.value_or(QList<QVariantMap>())) {
        const QString name = entry.value(kFilenameKey).toString();
        const QString source = m_folder + u'/' + name;
        QString destination = target + u'/' + name;
        // Both tests are needed: a listed name may have no file yet, and a file may lie there
        // unlisted. Either way the copy gets a free name.
        if (names.contains(name) || QFileInfo::exists(destination))
            destination = uniquePath(destination);
        // A missing source, no free name or a failed copy keeps the entry for the old list.
        if (!QFileInfo::exists(source) || destination.isEmpty() || !QFile::copy(source, destination)) {
            left.append(entry);
            continue;
        }
        // The entry must follow the copy's name, which can differ from the source's.
        entry.insert(kFilenameKey, QFileInfo(destination).fileName());
        names.insert(QFileInfo(destination).fileName());
        targetEntries->append(entry);
        moved << source;
    }
    // On failure the originals and the old list are still complete.
    if (!writeEntries(targetList, *targetEntries, error))
        return false;
    QString oldListProblem;
    // With nothing left the old list is deleted, and one already gone counts as deleted; otherwise
    // it is rewritten with the remaining entries. The originals go only if this worked, so the old
    // list does not name files that this step removed.
    if (m_entries && (left.isEmpty() ? QFile::remove(manifestPath()) || !QFileInfo::exists(manifestPath())
                                     : writeEntries(manifestPath(), left, &oldListProblem))) {
        for (const QString &source : std::as_const(moved))
            QFile::remove(source);
    }
    // rmdir() removes only an empty folder, so one that still holds items or other files stays.
    QDir().rmdir(m_folder);
    open(target);
    return true;
}

#include "moc_LibraryStore.cpp"
