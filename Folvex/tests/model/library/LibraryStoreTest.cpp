/*
 * Exercises LibraryStore against real folders on disk: adding, moving, removing, reading damaged
 * lists, merging rival lists, noticing outside changes and migrating. A test first plants list and
 * item files with writeAll and listOf, then opens a store on the folder and compares namesIn with
 * the expected order. Several tests go on to read the files back, or open a second store on the
 * same folder, to see what reached the disk and not just what the first store holds in memory.
 * Signal spies count the updates, which tells a refused change from one that was written.
 */
#include "model/library/LibraryStore.h"

#include "model/ModelFixtures.h"
#include "core/LogCapture.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/PropertyList.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A note with its pop-up and a square.
QByteArray noteAndSquare()
{
    // The note names object 21 as its pop-up and the pop-up names object 20 as its parent, so both
    // references rely on the fixture numbering the annotations from 20 in list order. Putting
    // another annotation in front of them would break the pair.
    return ModelFixtures::pageWithAnnotations(
        {"<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (Hi) /Popup 21 0 R >>",
         "<< /Type /Annot /Subtype /Popup /Rect [130 100 230 160] /Parent 20 0 R >>",
         "<< /Type /Annot /Subtype /Square /Rect [150 200 250 260] /C [1 0 0] >>"});
}

LibraryStore::Items objectsOf(const std::shared_ptr<RZPDFDocument> &document)
{
    return *document->pageAtIndex(0)->imprints();
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell the two apart has to check for existence as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, which must therefore be void. A failure here
// marks the test as failed, but the calling test runs on. The file is closed on return, so a store
// opened next reads all the bytes.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The top of the list is an array of maps; a map at the top is one of the broken lists tried
// below.
QByteArray listOf(const QStringList &names)
{
    QVariantList list;
    for (const QString &name : names)
        list.append(QVariantMap{{QStringLiteral("filename"), name}, {QStringLiteral("creationDate"), QDateTime::currentDateTimeUtc()}});
    return PropertyList::xmlData(list);
}

QStringList namesIn(const LibraryStore &store)
{
    QStringList names;
    for (qsizetype i = 0; i < store.count(); ++i)
        names << store.entry(i).value(QStringLiteral("filename")).toString();
    return names;
}

} // namespace

TEST(LibraryStore, AddedObjectsBecomeAOnePageItemListedFirst)
{
    QTemporaryDir folder;
    const auto document = ModelFixtures::opened(noteAndSquare());
    const LibraryStore::Items items = objectsOf(document);
    ASSERT_EQ(items.size(), 2); // the pop-up goes with its note
    // The Library subfolder is not there yet; the reads under it further down depend on the store
    // having made it.
    LibraryStore store(folder.filePath(QStringLiteral("Library")));
    QSignalSpy updates(&store, &LibraryStore::libraryDidUpdate);
    QString error;
    const auto first = store.addImprints(items, &error);
    ASSERT_TRUE(first) << qPrintable(error);
    const auto second = store.addImprints(items, &error);
    ASSERT_TRUE(second);
    // The same objects ask for the same file name, so the second item takes the first one's base
    // name with " 1" added: x.pdf is followed by x 1.pdf.
    EXPECT_EQ(*second, QFileInfo(*first).completeBaseName() + QStringLiteral(" 1.pdf"));
    EXPECT_EQ(updates.count(), 2);
    EXPECT_EQ(namesIn(store), (QStringList{*second, *first}));

    const std::optional<QVariant> list = PropertyList::read(readAll(folder.filePath(QStringLiteral("Library/libraryManifest.plist"))));
    ASSERT_TRUE(list);
    // The newest item is listed first, so the first addition has moved down to row 1.
    const QVariantMap entry = list->toList().value(1).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("filename")), *first);
    // One type stands for the whole item, here that of the square, although the item holds a note
    // too.
    EXPECT_EQ(entry.value(QStringLiteral("type")), QStringLiteral("QBPDFAnnotationSquare"));
    EXPECT_TRUE(entry.value(QStringLiteral("creationDate")).toDateTime().isValid());

    // The page is the union of the objects at the origin, and the objects come back editable.
    const auto item = QBPDFDocument::initWithData(readAll(store.itemPathAtIndex(0)));
    ASSERT_TRUE(item);
    // The note spans 100 to 120 both ways, the square 150 to 250 across and 200 to 260 up. Their
    // union runs from (100, 100) to (250, 260), hence 150 by 160 once moved to the origin.
    EXPECT_EQ(item->pageAtIndex(0)->mediaBox(), QRectF(0, 0, 150, 160));
    const auto back = store.imprintsAtIndex(0, &error);
    ASSERT_TRUE(back) << qPrintable(error);
    ASSERT_EQ(back->size(), 2);
    // The note held the union's lower left corner, so moving by (-100, -100) puts it at zero. In a
    // QRectF topLeft is the corner with the smallest x and y, which on a PDF page is the lower
    // left.
    EXPECT_EQ(back->at(0)->geometry().drawnBounds().topLeft(), QPointF(0, 0));
    EXPECT_EQ(back->at(1)->className(), QStringLiteral("RZPDFAnnotationShape"));

    // The scale of 1.5 is taken up to 2, as the @2x in the name of the kept picture shows.
    const QImage picture = store.thumbnailAtIndex(0, 1.5);
    EXPECT_EQ(picture.height(), 48);
    // thumbnailFolder is static and knows nothing of this store's folder, so the picture is found
    // by the item's base name alone.
    EXPECT_TRUE(QFileInfo::exists(LibraryStore::thumbnailFolder() + u'/' + QFileInfo(*second).completeBaseName() + QStringLiteral("_thumb@2x.png")));
}

TEST(LibraryStore, MovesAndRemovesByIndex)
{
    QTemporaryDir folder;
    writeAll(folder.filePath(QStringLiteral("libraryManifest.plist")), listOf({"a.pdf", "b.pdf", "c.pdf"}));
    // Moving and removing work on names and files without reading the items, so one byte will do
    // for content.
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"})
        writeAll(folder.filePath(QString::fromLatin1(name)), "x");
    LibraryStore store(folder.path());
    QSignalSpy updates(&store, &LibraryStore::libraryDidUpdate);
    // The target index counts in the list after the item is taken out: a b c without a is b c, and
    // a put in at 2 gives b c a.
    store.moveImprints(0, 2);
    EXPECT_EQ(namesIn(store), (QStringList{"b.pdf", "c.pdf", "a.pdf"}));
    // Index 3 equals the count and is no valid target, so the order stays.
    store.moveImprints(0, 3);
    EXPECT_EQ(namesIn(store), (QStringList{"b.pdf", "c.pdf", "a.pdf"}));
    EXPECT_EQ(updates.count(), 2); // written even when nothing moved
    // An index past the end is refused before anything is written, hence no further update.
    EXPECT_FALSE(store.removeImprintsAtIndex(3));
    EXPECT_EQ(updates.count(), 2);
    // After the move row 1 is c.pdf; its file goes together with its row.
    EXPECT_TRUE(store.removeImprintsAtIndex(1));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("c.pdf"))));
    // A fresh store reads the list from disk, which shows that the move and the removal were both
    // written.
    EXPECT_EQ(namesIn(LibraryStore(folder.path())), (QStringList{"b.pdf", "a.pdf"}));
}

TEST(LibraryStore, BadListsAreLeftAloneAndBadEntriesSkipped)
{
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("libraryManifest.plist"));
    // Three ways to be unreadable: XML cut short, a sound plist with a map at the top instead of
    // an array, and a file with no bytes. A list that is present but unreadable differs from an
    // absent one, which just means an empty library.
    const QByteArray broken[] = {"<plist><array><dict>", PropertyList::xmlData(QVariantMap{{"filename", "a.pdf"}}), ""};
    for (const QByteArray &bytes : broken) {
        writeAll(list, bytes);
        LogCapture log;
        LibraryStore store(folder.path());
        EXPECT_EQ(store.count(), 0);
        EXPECT_FALSE(store.problem().isEmpty());
        QString error;
        EXPECT_FALSE(store.addImprints(objectsOf(ModelFixtures::opened(noteAndSquare())), &error));
        EXPECT_FALSE(error.isEmpty());
        store.moveImprints(0, 0);
        // A move that changes nothing normally still writes the list, as the test above shows.
        // Here that write would replace the user's damaged list with an empty one, so the bytes
        // must be the same as before.
        EXPECT_EQ(readAll(list), bytes);
    }
    // Four rows are bad: a path leading out of the folder, a path into a subfolder, a map with no
    // filename, and a row that is not a map. Only a plain file name is accepted.
    QVariantList entries{QVariantMap{{"filename", "../outside.pdf"}}, QVariantMap{{"filename", "sub/x.pdf"}}, QVariantMap{{"name", "x"}},
                         QStringLiteral("text"), QVariantMap{{"filename", "kept.pdf"}}};
    writeAll(list, PropertyList::xmlData(entries));
    // Made before the store, because the skipped rows are logged while the constructor reads the
    // list, one line for each.
    LogCapture log;
    LibraryStore store(folder.path());
    EXPECT_EQ(namesIn(store), QStringList{"kept.pdf"});
    EXPECT_EQ(log.lines().size(), 4);
    // A listed item whose file is missing, broken or locked keeps its row, with nothing to read
    // or draw.
    const QByteArray files[] = {{}, "%PDF-1.4 garbage",
                                ModelFixtures::encrypted(noteAndSquare(), QStringLiteral("user"), QStringLiteral("owner"), 0xFFFFFFFC)};
    for (const QByteArray &bytes : files) {
        // The empty first entry stands for a missing file: nothing is written, whereas writing no
        // bytes would leave an empty file behind.
        if (!bytes.isEmpty())
            writeAll(folder.filePath(QStringLiteral("kept.pdf")), bytes);
        QString error;
        EXPECT_FALSE(store.imprintsAtIndex(0, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(store.thumbnailAtIndex(0, 1).isNull());
        EXPECT_EQ(store.count(), 1);
    }
}

TEST(LibraryStore, AFolderThatCannotBeMadeLeavesNoLibrary)
{
    QTemporaryDir folder;
    // A plain file stands where the parent folder should be, so making Library below it fails
    // whatever the permissions, even for root.
    writeAll(folder.filePath(QStringLiteral("file")), "x");
    LibraryStore store(folder.filePath(QStringLiteral("file/Library")));
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(store.problem().contains(QStringLiteral("could not be made")));
    QString error;
    EXPECT_FALSE(store.addImprints(objectsOf(ModelFixtures::opened(noteAndSquare())), &error));
}

TEST(LibraryStore, OtherVersionsOfTheListAreMergedAndPutAside)
{
    QTemporaryDir folder;
    writeAll(folder.filePath(QStringLiteral("libraryManifest.plist")), listOf({"a.pdf", "b.pdf"}));
    // This list shares a.pdf with the main one and the next shares b.pdf, so the merge has
    // duplicates to drop.
    writeAll(folder.filePath(QStringLiteral("libraryManifest (conflict 1).plist")), listOf({"c.pdf", "a.pdf", "late.pdf"}));
    writeAll(folder.filePath(QStringLiteral("libraryManifest.sync-conflict-2.plist")), listOf({"b.pdf", "d.pdf"}));
    writeAll(folder.filePath(QStringLiteral("libraryManifest (conflict 3).plist")), "broken");
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"})
        writeAll(folder.filePath(QString::fromLatin1(name)), "x");
    LibraryStore store(folder.path());
    // late.pdf has not arrived yet: kept, for the sync client brings it later.
    EXPECT_EQ(namesIn(store), (QStringList{"a.pdf", "b.pdf", "c.pdf", "late.pdf", "d.pdf"}));
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("libraryManifest*")}, QDir::Files, QDir::Name);
    // A list that was merged is renamed with .merged at the end, while the broken one keeps its
    // name and content for the user.
    EXPECT_EQ(files, (QStringList{"libraryManifest (conflict 1).plist.merged", "libraryManifest (conflict 3).plist",
                                  "libraryManifest.plist", "libraryManifest.sync-conflict-2.plist.merged"}));
}

TEST(LibraryStore, AListChangedOnDiskIsReadAgain)
{
    QTemporaryDir folder;
    LibraryStore store(folder.path());
    QSignalSpy updates(&store, &LibraryStore::libraryDidUpdate);
    // Written under another name and then renamed, so the list appears whole and the store cannot
    // read it half written. It did not exist when the store opened, so the store has to notice a
    // new file and not just a changed one.
    writeAll(folder.filePath(QStringLiteral("libraryManifest.plist.tmp")), listOf({"new.pdf"}));
    QFile::rename(folder.filePath(QStringLiteral("libraryManifest.plist.tmp")), folder.filePath(QStringLiteral("libraryManifest.plist")));
    // The notice of the change arrives through the event loop, which wait runs for up to five
    // seconds.
    ASSERT_TRUE(updates.wait(5000));
    EXPECT_EQ(namesIn(store), QStringList{"new.pdf"});
}

TEST(LibraryStore, MigrationRenamesClashesAndKeepsWhatCannotMove)
{
    QTemporaryDir old;
    QTemporaryDir target;
    writeAll(old.filePath(QStringLiteral("libraryManifest.plist")), listOf({"a.pdf", "b.pdf"}));
    writeAll(old.filePath(QStringLiteral("a.pdf")), "old a");
    writeAll(old.filePath(QStringLiteral("b.pdf")), "old b");
    // Both folders hold an a.pdf with different content, so neither may replace the other.
    writeAll(target.filePath(QStringLiteral("libraryManifest.plist")), listOf({"a.pdf"}));
    writeAll(target.filePath(QStringLiteral("a.pdf")), "target a");
    LibraryStore store(old.path());
    QString error;
    ASSERT_TRUE(store.migrateLibrary(target.path(), &error)) << qPrintable(error);
    EXPECT_EQ(store.folder(), QDir::cleanPath(target.path()));
    // The target's own rows come first and the moved ones follow in their old order, with the
    // clashing a.pdf renamed to a 1.pdf.
    EXPECT_EQ(namesIn(store), (QStringList{"a.pdf", "a 1.pdf", "b.pdf"}));
    EXPECT_EQ(readAll(target.filePath(QStringLiteral("a 1.pdf"))), "old a");
    EXPECT_EQ(readAll(target.filePath(QStringLiteral("a.pdf"))), "target a");
    // With every item moved, the old folder itself is removed.
    EXPECT_FALSE(QFileInfo::exists(old.path()));

    // An item whose file is not there stays listed where it was, and its folder stays.
    QTemporaryDir third;
    writeAll(target.filePath(QStringLiteral("libraryManifest.plist")), listOf({"a.pdf", "gone.pdf"}));
    // The list was rewritten behind the store's back; loading it here saves waiting for the change
    // to be noticed.
    store.loadLibrary();
    ASSERT_TRUE(store.migrateLibrary(third.path(), &error));
    EXPECT_EQ(namesIn(store), QStringList{"a.pdf"});
    EXPECT_EQ(namesIn(LibraryStore(target.path())), QStringList{"gone.pdf"});

    // A target whose list cannot be read takes nothing.
    writeAll(target.filePath(QStringLiteral("libraryManifest.plist")), "broken");
    // The refusal has to come before any file moves: the store stays on the third folder and a.pdf
    // is still there.
    EXPECT_FALSE(store.migrateLibrary(target.path(), &error));
    EXPECT_EQ(store.folder(), QDir::cleanPath(third.path()));
    EXPECT_TRUE(QFileInfo::exists(third.filePath(QStringLiteral("a.pdf"))));
}
