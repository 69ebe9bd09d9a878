/*
 * Two records describe the stamps: m_entries holds the user's list as read from disk, and m_files
 * holds the file names per family, which the lookups by index use. The constructor reads the list
 * at once. loadStamps then hands copies of the store's state to a single worker thread, which
 * draws each PDF and picture and sends the names back through a queued call to applyLoad. Adding,
 * moving and removing a stamp change both records on the calling thread and write the list, so the
 * two stay in the same order once a load has finished.
 */
#include "model/library/StampStore.h"

#include "model/library/LibraryItemFile.h"
#include "platform/PropertyList.h"
#include "platform/QBLogging.h"
#include "platform/UniqueNames.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <cmath>

namespace {

// The height at a pixel ratio of 1. thumbnailPath divides by it to find the ratio again, so
// heights passed there are whole multiples of it.
constexpr int kThumbnailHeight = 24;
const QString kFilenameKey = QStringLiteral("filename");
const QString kTypeKey = QStringLiteral("type");

// A built-in stamp's file: its type name, "/" made "--".
QString builtinFileName(const QString &typeName)
{
    // A slash left in the name would point into a subfolder. The copy is needed because replace
    // changes the string it is called on.
    return QString(typeName).replace(u'/', QStringLiteral("--")) + QStringLiteral(".pdf");
}

// Names from the list are joined to the folder, then written and deleted, so a name must stay a
// single component of that path. A name that fails here is given a new one by readList.
bool isUsableName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u"..") && !name.contains(QChar(0));
}

// The pictures of every screen scale of a stamp file.
void removePictures(const QString &folder, const QString &stampFile)
{
    QDir pictures(folder);
    // The same base name as in thumbnailPath; the two must change together, or old pictures stay
    // behind and are shown for a redrawn stamp.
    const QString base = QFileInfo(stampFile).completeBaseName() + QStringLiteral("_thumb");
    for (const QString &picture : pictures.entryList({base + QStringLiteral(".png"), base + QStringLiteral("@*.png")}, QDir::Files))
        pictures.remove(picture);
}

// Storing the picture is only a saving of time: when the folder or the file cannot be written, the
// drawn image is still returned and is drawn again next time.
QImage thumbnailOf(const QString &stampFile, const QString &picture, int height)
{
    const QImage made = LibraryItemFile::thumbnail(stampFile, height);
    if (made.isNull() || !QDir().mkpath(QFileInfo(picture).path()))
        return made;
    // The picture appears under its name only at the commit, so the main thread never reads one
    // that the worker has half written.
    QSaveFile file(picture);
    if (!(file.open(QIODevice::WriteOnly) && made.save(&file, "PNG") && file.commit()))
        QBLogging::write(QStringLiteral("The stamp picture %1 could not be written.").arg(picture));
    return made;
}

} // namespace

QString StampStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Folvex/Stamps");
}

QString StampStore::thumbnailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Folvex/stamp_icons");
}

StampStore::StampStore(const QString &folder, QObject *parent) : QObject(parent), m_folder(QDir::cleanPath(folder))
{
    // One load at a time: a newer one writes the same files.
    m_loading.setMaxThreadCount(1);
    readList();
}

// Leaves m_entries either holding a list or none with m_problem set. In the second state
// saveStamps refuses to write, which keeps an unreadable file from being replaced by an empty
// list.
void StampStore::readList()
{
    m_entries.reset();
    if (!QDir().mkpath(m_folder)) {
        m_problem = tr("The stamps folder %1 could not be made.").arg(m_folder);
        QBLogging::write(m_problem);
        return;
    }
    const QString path = m_folder + u'/' + listName;
    QFile file(path);
    if (!file.exists()) {
        // No file yet means no user stamps yet: an empty list, which can be added to and saved,
        // unlike the missing one of a failed read.
        m_entries.emplace();
        return;
    }
    const std::optional<QVariant> list = file.open(QIODevice::ReadOnly) ? PropertyList::read(file.readAll()) : std::nullopt;
    if (!list || list->typeId() != QMetaType::QVariantList) {
        m_problem = tr("The list of stamps %1 could not be read.").arg(path);
        QBLogging::write(m_problem);
        return;
    }
    m_entries.emplace();
    bool named = false;
    for (const QVariant &element : list->toList()) {
        QVariantMap entry = element.toMap();
        // An entry skipped here is also gone from the file after the next save, since the list is
        // written from m_entries.
        if (element.typeId() != QMetaType::QVariantMap || entry.value(kTypeKey).typeId() != QMetaType::QString) {
            QBLogging::write(QStringLiteral("Stamp entry without a type ignored in %1").arg(path));
            continue;
        }
        // Each stamp has a file of its own; an entry from an older list gets one now.
        if (!isUsableName(entry.value(kFilenameKey).toString())) {
            entry.insert(kFilenameKey, QStringLiteral("UserStamp-") + UUIDString() + QStringLiteral(".pdf"));
            named = true;
        }
        m_entries->append(entry);
    }
    // New names must reach the disk now; otherwise the next start would make others and leave the
    // PDFs drawn under these without an entry.
    if (named)
        saveStamps();
}

QString StampStore::itemPathAtIndex(qsizetype index, int family) const
{
    // An unknown family, or one not loaded yet, gives an empty list, so every index is out of
    // range.
    const QStringList files = m_files.value(family);
    return index >= 0 && index < files.size() ? m_folder + u'/' + files.at(index) : QString();
}

QString StampStore::thumbnailPath(const QString &stampFile, int height) const
{
    const int ratio = height / kThumbnailHeight;
    return thumbnailFolder() + u'/' + QFileInfo(stampFile).completeBaseName() + QStringLiteral("_thumb")
           + (ratio > 1 ? QStringLiteral("@%1x").arg(ratio) : QString()) + QStringLiteral(".png");
}

QImage StampStore::thumbnailAtIndex(qsizetype index, int family, double pixelRatio)
{
    const QString path = itemPathAtIndex(index, family);
    if (path.isEmpty())
        return {};
    // A fraction is rounded up, so that a picture is shrunk rather than enlarged: 1.25 becomes 2
    // and a height of 48. Ratios below 1 count as 1.
    const int height = kThumbnailHeight * std::max(1, int(std::ceil(pixelRatio)));
    const QString picture = thumbnailPath(path, height);
    // A stored picture is not compared with its stamp; it is current because the worker removes
    // the pictures of each stamp it draws again. One that cannot be read is null and is made anew.
    if (QImage stored(picture); !stored.isNull())
        return stored;
    return thumbnailOf(path, picture, height);
}

bool StampStore::renderStamp(const QVariantMap &entry, const QString &title, const QString &path)
{
    const auto document = stampDocument(entry, title);
    return document && document->writeToURL(path);
}

QByteArray StampStore::stampData(const QVariantMap &entry, const QString &title)
{
    const auto document = stampDocument(entry, title);
    return document ? document->dataRepresentationForUpdatedDocument() : QByteArray();
}

// Puts the stamp on the first page of a blank document, then cuts the page down to the rectangle
// the stamp has taken, as it was created with an empty one. It uses no members, so the worker and
// the main thread can both call it.
std::shared_ptr<QBPDFDocument> StampStore::stampDocument(const QVariantMap &entry, const QString &title)
{
    const auto document = QBPDFDocument::blankDocument();
    const auto page = document ? document->pageAtIndex(0) : nullptr;
    if (!page)
        return nullptr;
    const auto stamp = QBPDFAnnotationStamp::annotationWithContents(
        entry.value(QStringLiteral("label")).toString(), QRectF(),
        QBPDFAnnotationStamp::stampTypeForName(entry.value(kTypeKey).toString()), title, page);
    if (!stamp)
        return nullptr;
    // Only the user's stamps take a color from the entry. A name that gives no known color leaves
    // the stamp with the one it was made with.
    if (stamp->stampFamily() == kUserFamily) {
        const auto color = QBPDFAnnotationStamp::stampColorForName(entry.value(QStringLiteral("color")).toString());
        if (color != QBPDFAnnotationStamp::kColorUndefined)
            stamp->setStampColor(color);
    }
    page->addImprint(stamp);
    const QRectF box(stamp->location(), stamp->size());
    page->setCropBox(box);
    page->setMediaBox(box);
    return document;
}

StampStore::~StampStore()
{
    m_loading.waitForDone();
}

void StampStore::loadStamps()
{
    if (!QDir().mkpath(m_folder))
        return;
    // Two calls in a row get 1 and 2. Both draw, one after the other, but only the result carrying
    // 2 still matches when it arrives.
    const quint64 generation = ++m_loadGeneration;
    const QList<QVariantMap> entries = m_entries.value_or(QList<QVariantMap>());
    QPointer<StampStore> self(this);
    const QString folder = m_folder;
    const QString pictures = thumbnailFolder();
    // Everything the worker needs is captured by value, since the main thread may change the
    // members while it draws.
    m_loading.start([self, generation, entries, folder, pictures, title = m_title] {
        QMap<int, QStringList> files;
        const auto render = [&](int family, const QVariantMap &entry, const QString &name) {
            const QString path = folder + u'/' + name;
            if (!renderStamp(entry, title, path))
                QBLogging::write(QStringLiteral("The stamp %1 could not be made.").arg(path));
            // Pictures of all scales show the old drawing by now. Only the plain one is made here;
            // the larger ones wait until thumbnailAtIndex is asked for them.
            removePictures(pictures, name);
            thumbnailOf(path, pictures + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral("_thumb.png"), kThumbnailHeight);
            // The name is entered even when drawing failed, so that positions still agree with the
            // list of types or entries.
            files[family].append(name);
        };
        for (int family = 1; family < kUserFamily; ++family)
            for (const QString &type : QBPDFAnnotationStamp::namesForStampFamily(quint8(family)).value_or(QStringList()))
                render(family, {{kTypeKey, type}}, builtinFileName(type));
        for (const QVariantMap &entry : entries)
            render(kUserFamily, entry, entry.value(kFilenameKey).toString());
        // Queued, so that the store's members are touched on its own thread and not on the
        // worker's.
        QMetaObject::invokeMethod(
            self, [self, generation, files] {
                if (self && generation == self->m_loadGeneration)
                    self->applyLoad(files);
            },
            Qt::QueuedConnection);
    });
}

void StampStore::applyLoad(const QMap<int, QStringList> &files)
{
    // The user's stamps may have changed while the worker drew; their names follow the list.
    m_files = files;
    QStringList userFiles;
    for (const QVariantMap &entry : m_entries.value_or(QList<QVariantMap>()))
        userFiles.append(entry.value(kFilenameKey).toString());
    // Replaces the worker's names for this family: a stamp added during the drawing stays in, and
    // one removed meanwhile does not come back.
    m_files.insert(kUserFamily, userFiles);
    emit stampsDidUpdate();
}

bool StampStore::saveStamps(QString *error)
{
    // Without a list this is the reason it is missing, and the file on disk is left untouched.
    QString problem = m_problem;
    if (m_entries) {
        QVariantList list;
        for (const QVariantMap &entry : std::as_const(*m_entries))
            list.append(entry);
        const QByteArray bytes = PropertyList::xmlData(list);
        QSaveFile file(m_folder + u'/' + listName);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
            emit stampsDidUpdate();
            return true;
        }
        problem = tr("The list of stamps %1 could not be written: %2").arg(file.fileName(), file.errorString());
    }
    if (error)
        *error = problem;
    QBLogging::write(problem);
    return false;
}

// The PDF is drawn first, then the entry is saved, and m_files follows last. A failed save takes
// back the entry and the PDF, so neither is left without the other. `error` must not be null here.
bool StampStore::addStamp(const QString &label, const QString &typeName, const QString &colorName, QString *error)
{
    if (!m_entries) {
        *error = m_problem;
        return false;
    }
    const QVariantMap entry{{QStringLiteral("label"), label},
                            {kTypeKey, typeName},
                            {QStringLiteral("color"), colorName},
                            {QStringLiteral("creationDate"), QDateTime::currentDateTimeUtc()},
                            {kFilenameKey, QStringLiteral("UserStamp-") + UUIDString() + QStringLiteral(".pdf")}};
    const QString path = m_folder + u'/' + entry.value(kFilenameKey).toString();
    if (!renderStamp(entry, m_title, path)) {
        *error = tr("The stamp could not be made.");
        return false;
    }
    m_entries->prepend(entry);
    if (!saveStamps(error)) {
        m_entries->removeFirst();
        QFile::remove(path);
        return false;
    }
    m_files[kUserFamily].prepend(entry.value(kFilenameKey).toString());
    return true;
}

void StampStore::moveStamp(qsizetype from, qsizetype to)
{
    if (m_entries && from >= 0 && to >= 0 && from < m_entries->size() && to < m_entries->size()) {
        m_entries->move(from, to);
        // Before the first load has finished m_files can be shorter than the list; it is then left
        // alone, and applyLoad rebuilds it in the new order.
        if (from < m_files[kUserFamily].size() && to < m_files[kUserFamily].size())
            m_files[kUserFamily].move(from, to);
    }
    saveStamps();
}

bool StampStore::removeStampAtIndex(qsizetype index)
{
    if (!m_entries || index < 0 || index >= m_entries->size())
        return false;
    const QString name = m_entries->at(index).value(kFilenameKey).toString();
    QFile::remove(m_folder + u'/' + name);
    removePictures(thumbnailFolder(), name);
    m_entries->removeAt(index);
    // Removed by name and not by index, because m_files may not hold the stamp yet.
    m_files[kUserFamily].removeAll(name);
    saveStamps();
    return true;
}

#include "moc_StampStore.cpp"
