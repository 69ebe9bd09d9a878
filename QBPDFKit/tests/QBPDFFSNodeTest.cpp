/*
 * Checks the folder tree of a PDF portfolio: finding nodes by index path and back, equality,
 * copying, descriptions and matching files against name-tree keys. One fixture builds a small
 * portfolio from folder objects and embedded file keys, and the tests start from its root folder.
 * A file's place in the tree comes from the folder ID in angle brackets before its name, not from
 * a link in the file specification, so expected paths and matches depend on those keys.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFCollection.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Root 30 (ID 0) holds folder A 31 (ID 1) and files r.txt and z.txt; A holds folder C 32 (ID 3)
// and file x.txt; C holds c.txt; lost.txt names a folder that is not there.
std::shared_ptr<QBPDFFolder> portfolioRoot(std::shared_ptr<QBPDFDocument> &document)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // A prefix such as <1> puts the file into the folder with that ID; no prefix or <0> means the
    // root. The keys r.txt, z.txt and lost.txt share specification 41, so their different names
    // can come just from the keys.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Collection << /Folders 30 0 R >> /Names << /EmbeddedFiles << /Names "
               "[(<1>x.txt) 40 0 R (r.txt) 41 0 R (<3>c.txt) 42 0 R (<0>z.txt) 41 0 R (<9>lost.txt) 41 0 R] >> >> >>");
    pdf.set(30, "<< /Type /Folder /ID 0 /Name () /Child 31 0 R >>");
    pdf.set(31, "<< /Type /Folder /ID 1 /Name (A) /Parent 30 0 R /Child 32 0 R >>");
    pdf.set(32, "<< /Type /Folder /ID 3 /Name (C) /Parent 31 0 R >>");
    pdf.set(40, "<< /Type /Filespec /F (x.txt) /EF << /F 43 0 R >> >>");
    pdf.set(41, "<< /Type /Filespec /F (r.txt) >>");
    pdf.set(42, "<< /Type /Filespec /F (c.txt) >>");
    // In a PDF name #2F stands for a slash, so the type is read as text/plain.
    pdf.setStream(43, "/Subtype /text#2Fplain /Params << /Size 5 >>", "hello");
    // The document goes back through the reference parameter because tests also use it directly,
    // to create nodes over it or to list its attached files.
    document = QBPDFDocument::initWithData(pdf.build());
    EXPECT_TRUE(document && document->collection());
    return document && document->collection() ? document->collection()->rootFolder() : nullptr;
}

QStringList namesOf(const QList<std::shared_ptr<QBPDFFSNode>> &nodes)
{
    QStringList names;
    for (const auto &node : nodes)
        names.append(node->name());
    return names;
}

}

TEST(QBPDFFSNode, ChildrenAreFoundByIndexPathsAndPathsByNode)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto root = portfolioRoot(document);
    ASSERT_TRUE(root);
    using Path = QBPDFFSNode::IndexPath;
    // Subfolders come before files: index 0 of the root is folder A, and within A index 0 is
    // folder C and index 1 is x.txt.
    const auto x = root->childItemAtIndexPath({0, 1});
    ASSERT_TRUE(x);
    EXPECT_EQ(x->name(), u"x.txt"_s);
    EXPECT_EQ(root->childItemAtIndexPath({0, 0, 0})->name(), u"c.txt"_s);
    // The root has three children, so 3 is just past the end. The others are too large further
    // down, negative, or lead through r.txt, which is a file and has no children.
    for (const Path &nowhere : {Path{3}, Path{0, 5}, Path{-1}, Path{1, 0}})
        EXPECT_FALSE(root->childItemAtIndexPath(nowhere));

    // Indexes act as a set: the repeated 1 counts once, 7 is skipped and the result is in tree
    // order. Index paths, in contrast, keep the order they were asked for.
    EXPECT_EQ(namesOf(root->childItemsAtIndexes({1, 0, 1, 7})), (QStringList{u"A"_s, u"r.txt"_s}));
    EXPECT_EQ(namesOf(root->childItemsAtIndexPaths({{1}, {0, 0}, {4, 4}, {0}})), (QStringList{u"r.txt"_s, u"C"_s, u"A"_s}));

    // Depth first: the file inside the subfolder answers a two-element path.
    EXPECT_EQ(root->indexPathForChildItem(x), (Path{0, 1}));
    const auto c = root->childItemAtIndexPath({0, 0, 0});
    EXPECT_EQ(root->indexPathForChildItem(c), (Path{0, 0, 0}));
    // The second argument limits the search to the node at that path, but the answer is still the
    // full path from the root. Starting at a file or at a path that does not exist finds nothing.
    EXPECT_EQ(root->indexPathForChildItem(c, {0}), (Path{0, 0, 0}));
    EXPECT_EQ(root->indexPathForChildItem(c, {0, 0}), (Path{0, 0, 0}));
    EXPECT_FALSE(root->indexPathForChildItem(c, {1}));
    EXPECT_FALSE(root->indexPathForChildItem(c, {9}));
    // The root is not among its own children, and a new folder named A is not the A in the tree,
    // as names do not decide equality.
    EXPECT_FALSE(root->indexPathForChildItem(root));
    EXPECT_FALSE(root->indexPathForChildItem(QBPDFFolder::folderWithName(u"A"_s)));
}

TEST(QBPDFFSNode, NodesAreEqualOverTheSameDictionaryAndKind)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto root = portfolioRoot(document);
    ASSERT_TRUE(root);
    const auto x = root->childItemAtIndexPath({0, 1});
    // The different name does not matter, because both nodes stand on the same dictionary.
    const auto sameFile = QBPDFFile::fileWithDictionary(x->nodeDict(), u"other"_s, document);
    EXPECT_TRUE(x->isEqual(sameFile));
    EXPECT_TRUE(sameFile->isEqual(x));
    // Found by equality, not by identity.
    EXPECT_EQ(root->indexPathForChildItem(sameFile), (QBPDFFSNode::IndexPath{0, 1}));
    const auto a = root->childItemAtIndexPath({0});
    // Here the dictionary is shared, but one node is a folder and the other a file, so they
    // differ.
    EXPECT_FALSE(a->isEqual(QBPDFFile::fileWithDictionary(a->nodeDict(), u"A"_s, document)));
    EXPECT_FALSE(x->isEqual(root->childItemAtIndexPath({1})));
    EXPECT_FALSE(x->isEqual(nullptr));
}

TEST(QBPDFFSNode, CopiesAreDetachedDeepCopies)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto root = portfolioRoot(document);
    ASSERT_TRUE(root);
    const auto x = root->childItemAtIndexPath({0, 1})->asFile();
    const auto copied = std::dynamic_pointer_cast<QBPDFFile>(x->copy());
    ASSERT_TRUE(copied);
    // The copy has its own dictionary, which is why it no longer equals its source. It keeps the
    // full key with the <1> prefix, while name() gives it without.
    EXPECT_NE(copied->nodeDict(), x->nodeDict());
    EXPECT_FALSE(copied->isEqual(x));
    EXPECT_EQ(copied->name(), u"x.txt"_s);
    EXPECT_EQ(copied->fileSpec(), u"<1>x.txt"_s);
    EXPECT_EQ(copied->size(), 5u);
    EXPECT_EQ(copied->type(), u"text/plain"_s);
    EXPECT_EQ(copied->data(), QByteArray("hello"));
    // Editing the copy leaves the document's specification alone.
    copied->setNodeDescription(u"copied"_s);
    EXPECT_EQ(x->nodeDescription(), QString());

    const auto a = root->childItemAtIndexPath({0})->asFolder();
    const auto folderCopy = std::dynamic_pointer_cast<QBPDFFolder>(a->copy());
    ASSERT_TRUE(folderCopy);
    EXPECT_EQ(folderCopy->folderId(), 1u);
    EXPECT_EQ(folderCopy->name(), u"A"_s);
    EXPECT_TRUE(folderCopy->childItems().isEmpty());
    // The links would tie the copy to folders of the original tree, so they are removed. The
    // source must keep its own, as the last check shows.
    for (const auto &link : {u"Parent"_s, u"Child"_s, u"Next"_s})
        EXPECT_FALSE(folderCopy->nodeDict()->object(link)) << link.toStdString();
    EXPECT_TRUE(a->nodeDict()->object(u"Child"_s));
}

TEST(QBPDFFSNode, DescriptionsNameTheNodeAndItsFolder)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto root = portfolioRoot(document);
    ASSERT_TRUE(root);
    const QString file = root->childItemAtIndexPath({0, 1})->description();
    // The comparison stops at the dictionary, whose text is not fixed here. For the folder, the
    // two children are C and x.txt, and the parent's name is empty because the root has none.
    EXPECT_TRUE(file.startsWith(u"QBPDFFile: Type: text/plain\n QBPDFFSNode: Name: x.txt. Parent Folder (ID: 1, Name: A), Node Dict: "_s))
        << file.toStdString();
    const QString folder = root->childItemAtIndexPath({0})->description();
    EXPECT_TRUE(folder.startsWith(u"QBPDFFolder: ID: 1. Children: 2\nQBPDFFSNode: Name: A. Parent Folder (ID: 0, Name: ), "_s))
        << folder.toStdString();
}

TEST(QBPDFFSNode, BareNamesMatchOnlyFilesOfTheRootFolder)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto root = portfolioRoot(document);
    ASSERT_TRUE(root);
    QHash<QString, std::shared_ptr<QBPDFFile>> files;
    for (const auto &file : document->onlyAttachedFiles())
        files.insert(file->name(), file);
    // A file in the root keyed <0>z.txt answers to the bare name too, but r.txt, keyed without a
    // prefix, does not answer to <0>r.txt. Files keyed to folder 1 or to the absent folder 9
    // refuse the bare name.
    struct Case { QString file; QString key; bool matches; };
    for (const Case &test : {Case{u"r.txt"_s, u"r.txt"_s, true}, Case{u"z.txt"_s, u"<0>z.txt"_s, true},
                             Case{u"z.txt"_s, u"z.txt"_s, true}, Case{u"x.txt"_s, u"<1>x.txt"_s, true},
                             Case{u"x.txt"_s, u"x.txt"_s, false}, Case{u"lost.txt"_s, u"lost.txt"_s, false},
                             Case{u"r.txt"_s, u"<0>r.txt"_s, false}}) {
        ASSERT_TRUE(files.value(test.file)) << test.file.toStdString();
        EXPECT_EQ(files.value(test.file)->matchesFileSpec(test.key), test.matches) << test.key.toStdString();
    }
}
