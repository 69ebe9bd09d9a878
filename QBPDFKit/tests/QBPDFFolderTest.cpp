/*
 * Exercises the folder tree of a PDF portfolio: reading it, adding and removing folders, and
 * saving it. The documents are built in memory from raw object text, so a test can also feed in
 * cyclic or contradictory links. Folders hang together through Child, Next and Parent entries,
 * while a file belongs to a folder through the <ID> prefix of its key in the embedded files name
 * tree. The saving tests write the document, read it back and compare the tree, then look at the
 * bytes with qpdf and mutool where a run gives a result.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFCollection.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A portfolio with `collection` as its catalog's /Collection, folders from object 30 on and
// the embedded files `names` (pairs of key and file specification).
std::shared_ptr<QBPDFDocument> portfolio(const QByteArray &collection, const QByteArray &names,
                                         const std::vector<std::pair<int, QByteArray>> &objects = {})
{
    // Object 1 is the catalog and is replaced as a whole, so its /Pages entry has to be given
    // again. The objects passed in come after it and would win if they reused number 1.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Collection " + collection + " /Names << /EmbeddedFiles << /Names [" + names
                   + "] >> >> >>");
    for (const auto &[number, text] : objects)
        pdf.set(number, text);
    const auto document = QBPDFDocument::initWithData(pdf.build());
    // ASSERT_TRUE cannot be used here because it needs a function returning void. A document that
    // fails to load is reported and still returned as null.
    EXPECT_TRUE(document);
    return document;
}

QStringList childNames(const std::shared_ptr<QBPDFFolder> &folder)
{
    QStringList names;
    for (const auto &child : folder->childItems())
        names.append(child->name());
    return names;
}

// Root 30 (ID 0) holds A 31 (ID 1, holding C 33 with ID 3) and B 32 (ID 7).
const std::vector<std::pair<int, QByteArray>> kTree = {
    {30, "<< /Type /Folder /ID 0 /Name () /Child 31 0 R >>"},
    {31, "<< /Type /Folder /ID 1 /Name (A) /Parent 30 0 R /Next 32 0 R /Child 33 0 R >>"},
    {32, "<< /Type /Folder /ID 7 /Name (B) /Parent 30 0 R /CreationDate (D:20240102030405Z) >>"},
    {33, "<< /Type /Folder /ID 3 /Name (C) /Parent 31 0 R >>"},
};
// The prefix decides the place: <1> puts x.txt into A, no prefix puts y.txt into the root, and <9>
// names an ID that the tree does not have.
const QByteArray kFiles = "(<1>x.txt) << /F (x.txt) >> (y.txt) << /F (y.txt) >> (<9>lost.txt) << /F (lost.txt) >>";

}

TEST(QBPDFFolder, TreeIsReadWithFoldersFirstAndFilesByTheirKeys)
{
    // The /T view reads as 1, and the empty /Split dictionary, which names no direction, reads as
    // 3.
    const auto document = portfolio("<< /Folders 30 0 R /View /T /Split << >> /Schema << /Size << /Subtype /Size >> >> >>", kFiles, kTree);
    const auto collection = document->collection();
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->view(), 1);
    EXPECT_EQ(collection->direction(), 3);
    EXPECT_TRUE(collection->schemaDict().contains(u"Size"_qs));
    EXPECT_EQ(collection->embeddedFiles().size(), 3);
    const auto root = collection->rootFolder();
    // A and B come in the order of the Next chain, then the root's own file. x.txt shows up under
    // A instead, and lost.txt under neither.
    EXPECT_EQ(childNames(root), (QStringList{u"A"_qs, u"B"_qs, u"y.txt"_qs}));
    const auto a = document->folderWithId(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(childNames(a), (QStringList{u"C"_qs, u"x.txt"_qs}));
    // Shared pointers compare by address, so this asks for the same folder object and not just for
    // one with equal content.
    EXPECT_EQ(a->parentFolder(), root);
    EXPECT_EQ(document->folderWithId(0), root);
    EXPECT_EQ(document->folderWithId(7)->creationDate().date(), QDate(2024, 1, 2));
    EXPECT_FALSE(document->folderWithId(42));
    EXPECT_FALSE(collection->embeddedFiles().at(2)->parentFolder()); // ID 9: no such folder

    // New IDs are one above the largest anywhere in the tree, whatever folder asks.
    const auto c = document->folderWithId(3);
    EXPECT_EQ(c->rootFolder(), root);
    const auto made = c->createSubfolder();
    // C has ID 3 itself, but B's 7 is the largest in the tree, so the next is 8.
    EXPECT_EQ(made->folderId(), 8u);
    EXPECT_EQ(made->name(), u"New Folder"_qs);
}

TEST(QBPDFFolder, SubfolderNamesAreMadeValidAndUnique)
{
    const auto document = portfolio("<< >>", "(y.txt) << /F (y.txt) >>");
    const auto root = document->collection()->rootFolder();
    ASSERT_TRUE(root);
    struct Case { QString given; QString complying; };
    // Separators become dashes, one trailing dot is dropped and no more, and an empty name gets
    // the default. Y.TXT clashes with the file y.txt because names are compared without regard to
    // case, hence the number after it.
    for (const Case &test : {Case{u"a/b:c"_qs, u"a-b-c"_qs}, Case{u"name."_qs, u"name"_qs}, Case{u"name.."_qs, u"name."_qs},
                             Case{QString(), u"New Folder"_qs}, Case{u"Y.TXT"_qs, u"Y.TXT 1"_qs}}) {
        EXPECT_EQ(root->complyingSubfolderNameFromName(test.given), test.complying) << qPrintable(test.given);
    }
    // createSubfolder alone does not take up the name; the folder counts as a sibling once
    // addSubfolder has linked it.
    ASSERT_TRUE(root->addSubfolder(root->createSubfolder()));
    EXPECT_EQ(root->complyingSubfolderNameFromName(QString()), u"New Folder 1"_qs);
    const auto clash = QBPDFFolder::folderWithName(u"NEW folder"_qs);
    // This name was not passed through complyingSubfolderNameFromName and differs from New Folder
    // in case alone. The refusal must also leave the folder's dictionary untouched, without a
    // Parent entry.
    EXPECT_FALSE(root->addSubfolder(clash));
    EXPECT_FALSE(clash->nodeDict()->object(u"Parent"_qs));
}

TEST(QBPDFFolder, RemovingSubfoldersRelinksTheChain)
{
    const auto document = portfolio("<< >>", "(y.txt) << /F (y.txt) >>");
    const auto root = document->collection()->rootFolder();
    QList<std::shared_ptr<QBPDFFolder>> made;
    // Each folder is added before the next is created, because the new ID and name depend on what
    // is already linked: IDs 1, 2, 3 and the names New Folder, New Folder 1, New Folder 2.
    for (int i = 0; i < 3; ++i)
        made.append(root->addSubfolder(root->createSubfolder()));
    ASSERT_TRUE(made.at(2));
    EXPECT_EQ(made.at(2)->folderId(), 3u);
    EXPECT_TRUE(root->removeFSNode(made.at(0)));
    // With the head of the chain gone, the root's Child has to point at the second folder, or the
    // rest of the chain would be lost.
    EXPECT_EQ(root->nodeDict()->dictionaryFor(u"Child"_qs), made.at(1)->nodeDict());
    EXPECT_TRUE(root->removeFSNode(made.at(2)));
    // The last folder was taken out, so the one before it must end the chain and not keep a Next
    // to a removed folder.
    EXPECT_FALSE(made.at(1)->nodeDict()->object(u"Next"_qs));
    EXPECT_EQ(childNames(root), (QStringList{u"New Folder 1"_qs, u"y.txt"_qs}));
    LogCapture log;
    // This folder was already removed above, so the search through the chain finds nothing and the
    // call just logs.
    root->unlinkSubfolder(made.at(0));
    EXPECT_TRUE(log.contains(u"WARNING: Couldn't find data for subfolder New Folder in folder "_qs));
}

TEST(QBPDFFolder, CyclicFolderChainsAreWalkedOnce)
{
    // A's Next leads to B, B's Next back to A, and B's Child to the root.
    const std::vector<std::pair<int, QByteArray>> cyclic = {
        {30, "<< /Type /Folder /ID 0 /Child 31 0 R >>"},
        {31, "<< /Type /Folder /ID 1 /Name (A) /Parent 30 0 R /Next 32 0 R >>"},
        {32, "<< /Type /Folder /ID 2 /Name (B) /Parent 30 0 R /Next 31 0 R /Child 30 0 R >>"},
    };
    const auto document = portfolio("<< /Folders 30 0 R >>", "(y.txt) << /F (y.txt) >>", cyclic);
    const auto root = document->collection()->rootFolder();
    ASSERT_TRUE(root);
    EXPECT_EQ(childNames(root), (QStringList{u"A"_qs, u"B"_qs, u"y.txt"_qs}));
    // B's Child is the root, an ancestor of B. Listing it would make the tree endless, so B comes
    // out empty.
    EXPECT_TRUE(document->folderWithId(2)->childItems().isEmpty());
    // The search for the largest ID walks the same loops and has to end too: 0, 1 and 2 are in
    // use, which gives 3.
    EXPECT_EQ(root->nextAvailableFolderID(), 3u);
    LogCapture log;
    // A folder that is not in the chain is the hard case for a cycle, since no match ends the
    // search early.
    root->unlinkSubfolder(QBPDFFolder::folderWithName(u"elsewhere"_qs));
    EXPECT_TRUE(log.contains(u"WARNING: Couldn't find data for subfolder elsewhere in folder "_qs));
}

TEST(QBPDFFolder, FolderWithAFileIsSavedWithItsLinksAndKey)
{
    const auto document = portfolio("<< /View /D >>", "(y.txt) << /F (y.txt) >>");
    const auto root = document->collection()->rootFolder();
    ASSERT_TRUE(root);
    const auto first = root->addSubfolder(root->createSubfolder());
    const auto second = root->addSubfolder(root->createSubfolder());
    ASSERT_TRUE(first && second);
    QTemporaryDir folder;
    QFile payload(folder.filePath(u"inside.txt"_qs));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write("in a folder");
    // Closing flushes the buffered bytes to disk before the file is read through its URL.
    payload.close();
    const auto file = QBPDFFile::fileWithURL(QUrl::fromLocalFile(payload.fileName()), second);
    ASSERT_TRUE(file);
    // The folder is the second one added, with ID 2, and its ID goes in front of the file name as
    // the key.
    EXPECT_EQ(file->fileSpec(), u"<2>inside.txt"_qs);
    ASSERT_TRUE(document->addFile(file));
    EXPECT_EQ(childNames(second), QStringList{u"inside.txt"_qs});
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();

    const auto reread = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(reread && reread->collection());
    const auto savedSecond = reread->folderWithId(2);
    ASSERT_TRUE(savedSecond);
    EXPECT_EQ(childNames(reread->collection()->rootFolder()), (QStringList{u"New Folder"_qs, u"New Folder 1"_qs, u"y.txt"_qs}));
    EXPECT_EQ(childNames(savedSecond), QStringList{u"inside.txt"_qs});
    EXPECT_EQ(savedSecond->parentFolder(), reread->collection()->rootFolder());
    // The folder holds no subfolders, so its first child is the file.
    EXPECT_EQ(savedSecond->childItems().first()->asFile()->data(), QByteArray("in a folder"));
    // The tool checks run when runTool gives a result and are skipped otherwise, so the rereading
    // above has to carry the test by itself.
    if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    if (const auto shown = runTool(u"mutool"_qs, {u"show"_qs, u"{in}"_qs, u"trailer/Root/Collection/Folders"_qs}, saved)) {
        EXPECT_TRUE(shown->output.contains("/Child")) << shown->output.constData();
        EXPECT_TRUE(shown->output.contains("/ID 0")) << shown->output.constData();
    }
    // The first Child of the root is the folder with ID 1, which needs a Next to reach the second
    // one and a Parent to lead back.
    if (const auto shown = runTool(u"mutool"_qs, {u"show"_qs, u"{in}"_qs, u"trailer/Root/Collection/Folders/Child"_qs}, saved)) {
        EXPECT_TRUE(shown->output.contains("/Next")) << shown->output.constData();
        EXPECT_TRUE(shown->output.contains("/Parent")) << shown->output.constData();
        EXPECT_TRUE(shown->output.contains("/ID 1")) << shown->output.constData();
    }
    if (const auto names = runTool(u"mutool"_qs, {u"show"_qs, u"{in}"_qs, u"trailer/Root/Names/EmbeddedFiles/Names"_qs}, saved)) {
        EXPECT_TRUE(names->output.contains("<2>inside.txt")) << names->output.constData();
    }
}

TEST(QBPDFFolder, SavedFoldersNameTheFolderTheyAreListedUnder)
{
    // The root (direct, ID 0) holds A and D; A holds B and C. B has no Parent, the others
    // name the wrong folder, and C's Next leads back to B.
    const std::vector<std::pair<int, QByteArray>> misled = {
        {31, "<< /Type /Folder /ID 1 /Name (A) /Next 32 0 R /Child 33 0 R >>"},
        {32, "<< /Type /Folder /ID 2 /Name (D) /Parent 33 0 R >>"},
        {33, "<< /Type /Folder /ID 3 /Name (B) /Next 34 0 R >>"},
        {34, "<< /Type /Folder /ID 4 /Name (C) /Parent 32 0 R /Next 33 0 R >>"},
    };
    // The root is written straight into the collection dictionary, so at first it has no object
    // number that a Parent entry could refer to.
    const auto document = portfolio("<< /Folders << /Type /Folder /ID 0 /Name () /Child 31 0 R >> >>",
                                    "(y.txt) << /F (y.txt) >>", misled);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto reread = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(reread && reread->collection());
    const auto root = reread->rootObject()->dictionaryFor(u"Collection"_qs)->dictionaryFor(u"Folders"_qs);
    ASSERT_TRUE(root);
    // A nonzero number shows that saving turned the root into an indirect object.
    EXPECT_NE(root->objectNumber(), 0u) << "subfolders refer to the root";
    // Pairs of folder and expected parent, taken from the lists the folders are reached through. D
    // (2) claimed B but follows A in the root's list; C (4) claimed D but follows B in A's list.
    const std::pair<quint64, quint64> parentOf[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}};
    for (const auto &[id, parentId] : parentOf) {
        const auto folder = reread->folderWithId(id);
        ASSERT_TRUE(folder) << id;
        const auto parent = folder->nodeDict()->dictionaryFor(u"Parent"_qs);
        ASSERT_TRUE(parent) << id;
        // The entry in the saved dictionary and the value the folder reports are checked
        // separately, so that neither can hide an error in the other.
        EXPECT_EQ(parent->integerFor(u"ID"_qs), qint64(parentId)) << id;
        EXPECT_EQ(folder->parentFolderId(), parentId) << id;
    }
    // C's Next back to B must not list B a second time.
    EXPECT_EQ(childNames(reread->folderWithId(1)), (QStringList{u"B"_qs, u"C"_qs}));
    if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}
