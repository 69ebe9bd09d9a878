/*
 * Carries an older library folder into a LibraryStore in three parts, each guarded by its own key
 * in UserDefaults. A part lists its folder, decodes one file at a time into an imprint and passes
 * it to addOne(), which logs what the store refuses. Failures stay with their file: the rest still
 * runs and the part is marked done.
 */
#include "model/library/LegacyLibraryImport.h"

#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/imprints/RZStrokePathString.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/library/LibraryContents.h"
#include "model/library/LibraryStore.h"
#include "model/richtext/RZRichTextCodec.h"
#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

// Legacy files larger than this are no library entries of the old kind.
constexpr qint64 kMaximumFileSize = 64 * 1024 * 1024;
// The largest text box side a file name may give, in points.
constexpr float kMaximumSide = 14400;

// A file that is too large, cannot be opened or is empty gives the same empty array, so callers
// rely on decoding to fail. The size is checked before anything is read into memory.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (file.size() > kMaximumFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Items are added one by one, so a refusal costs only that file. A null item is logged as well,
// with an empty reason.
void addOne(LibraryStore &store, const std::shared_ptr<RZPDFImprint> &item, const QString &path)
{
    QString error;
    if (!item || !store.addImprints({item}, &error))
        QBLogging::write(QStringLiteral("Library item %1 not imported: %2").arg(path, error));
}

void runOnce(UserDefaults &defaults, const QString &key, const std::function<void()> &step)
{
    if (defaults.boolForKey(key))
        return;
    step();
    // Set only after the step has returned and then written out at once, so an import cut short
    // starts again on the next run.
    defaults.setObject(key, true);
    defaults.synchronize();
}

} // namespace

QString LegacyLibraryImport::legacyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Folvex/Library");
}

QStringList LegacyLibraryImport::files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void LegacyLibraryImport::upgradeLibrary(LibraryStore &store, UserDefaults &defaults, const QString &base)
{
    // Shapes and text have subfolders of their own while images lie in `base` itself; files()
    // lists no subfolders, so the parts do not meet.
    runOnce(defaults, imprintKey, [&] { importShapes(store, base + QStringLiteral("/Imprints")); });
    runOnce(defaults, imageKey, [&] { importImages(store, base); });
    runOnce(defaults, textKey, [&] { importText(store, base + QStringLiteral("/Text")); });
}

void LegacyLibraryImport::importShapes(LibraryStore &store, const QString &folder)
{
    for (const QString &name : files(folder)) {
        const QString path = folder + u'/' + name;
        const QByteArray text = contentsOf(path);
        const QList<RZBezierPath> paths = RZStrokePathString::bezierPathsFromString(text);
        if (text.isEmpty() || paths.isEmpty())
            continue;
        addOne(store, LibraryContents::imprintFromPaths(paths), path);
    }
}

void LegacyLibraryImport::importImages(LibraryStore &store, const QString &folder)
{
    // The store's own files may share the folder: its lists, their merged versions and its items.
    QSet<QString> own;
    for (qsizetype index = 0; index < store.count(); ++index)
        own.insert(QFileInfo(store.itemPathAtIndex(index)).fileName());
    // Canonical paths make two routes to one folder, such as a symbolic link, compare equal.
    const bool storeFolder = QDir(folder).canonicalPath() == QDir(store.folder()).canonicalPath();
    for (const QString &name : files(folder)) {
        // Names starting with the manifest prefix are passed over in any folder. Item names and
        // PDFs are passed over only in the store's own folder; elsewhere they are tried as images.
        if (name.startsWith(QStringLiteral("libraryManifest")) || (storeFolder && (own.contains(name) || name.endsWith(u".pdf"))))
            continue;
        const QString path = folder + u'/' + name;
        QString error;
        const auto rep = RZImageRep::fromData(contentsOf(path), &error);
        if (!rep)
            continue;
        addOne(store, RZPDFImprint::imprintWithImageRep(rep, nullptr), path);
    }
}

void LegacyLibraryImport::importText(LibraryStore &store, const QString &folder)
{
    for (const QString &name : files(folder)) {
        const QString path = folder + u'/' + name;
        std::unique_ptr<QTextDocument> text = RZRichTextCodec::read(contentsOf(path));
        if (!text)
            continue;
        const QStringList parts = name.split(u'.');
        const auto item = RZPDFTextImprint::imprintWithTextStorage(std::move(text), nullptr);
        // "3.120.40.rtf" splits into 3, 120, 40 and rtf, giving a box 120 wide and 40 high.
        // Missing or non-numeric parts read as 0, and the box then keeps the size it was created
        // with.
        const float width = parts.value(1).toFloat();
        const float height = parts.value(2).toFloat();
        if (width > 0 && height > 0 && width <= kMaximumSide && height <= kMaximumSide) {
            item->geometry().setWidth(width);
            item->geometry().setHeight(height);
        }
        addOne(store, item, path);
    }
}
