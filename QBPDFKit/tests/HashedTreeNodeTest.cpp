/*
 * Checks the hashes that let equal PDF object trees be recognised. ObjectHasher hashes one
 * object's serialised content, and HashedTreeNode combines such hashes over a tree built by hand
 * with add(). The tests compare trees over objects that serialise alike, and show that a node
 * keeps its hash once read even when the object changes.
 */
#include "page/HashedTreeNode.h"
#include "document/QBPDFDocumentDetail.h"
#include "page/ObjectHasher.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qbpdf::HashedTreeNode;
using qbpdf::ObjectHasher;

namespace {

// Builds a one-page document whose extra objects come in pairs of equal content: 10 and 11, 12 and
// 13, and the streams 14 and 15. Equal hashes across a pair therefore cannot come from equal
// object numbers.
class HashedTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
        // 10 and 11 serialise alike (spacing and key order differ in the file), so do 12 and 13.
        pdf.set(10, "<< /Kind /Leaf /Size 3 >>");
        pdf.set(11, "<</Size 3/Kind/Leaf>>");
        pdf.set(12, "<< /Kind /Other >>");
        pdf.set(13, "<< /Kind /Other >>");
        pdf.setStream(14, "/Kind /Data", "same bytes");
        pdf.setStream(15, "/Kind /Data", "same bytes");
        document = QBPDFDocument::initWithData(pdf.build());
        ASSERT_TRUE(document);
    }

    // The number need not exist in the document: 98 and 99 are used as references to missing
    // objects.
    QBPDFObjectPtr ref(quint32 number) const { return QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), number, 0); }

    std::shared_ptr<QBPDFDocument> document;
};

} // namespace

TEST_F(HashedTree, DirectHashFollowsTheSerialisedContent)
{
    EXPECT_EQ(ObjectHasher::directHash(ref(10)), ObjectHasher::directHash(ref(11)));
    EXPECT_EQ(ObjectHasher::directHash(ref(14)), ObjectHasher::directHash(ref(15)));
    EXPECT_NE(ObjectHasher::directHash(ref(10)), ObjectHasher::directHash(ref(12)));
    // A reference to a missing object hashes to the fixed value -1.
    EXPECT_EQ(ObjectHasher::directHash(ref(99)), -1);
}

TEST_F(HashedTree, ALeafAloneHashesItsOwnHashTwice)
{
    const auto root = HashedTreeNode::make(ref(10));
    const auto pairs = root->refsAndHashes();
    ASSERT_EQ(pairs.size(), 1);
    // The expected value is rebuilt by hand: the subtree hasher takes the leaf's own hash, then
    // the tree hasher takes that own hash followed by the subtree's result. Swapping the two steps
    // would give another number.
    ObjectHasher subtree;
    subtree.add(root->ownHash());
    ObjectHasher tree;
    tree.add(root->ownHash());
    tree.add(subtree.result());
    EXPECT_EQ(pairs.first().second, tree.result());
    EXPECT_EQ(root->treeHash(), tree.result());
}

TEST_F(HashedTree, EqualContentHashesAlikeAndChildOrderCounts)
{
    const auto first = HashedTreeNode::make(ref(10));
    first->add(ref(12));
    const auto second = HashedTreeNode::make(ref(11));
    second->add(ref(13));
    EXPECT_EQ(first->treeHash(), second->treeHash());

    // Both trees hold the same three objects, so only the order in which the children were added
    // can make their hashes differ.
    const auto ordered = HashedTreeNode::make(ref(10));
    ordered->add(ref(12));
    ordered->add(ref(14));
    const auto swapped = HashedTreeNode::make(ref(10));
    swapped->add(ref(14));
    swapped->add(ref(12));
    EXPECT_NE(ordered->treeHash(), swapped->treeHash());

    const auto missing = HashedTreeNode::make(ref(98));
    const auto alsoMissing = HashedTreeNode::make(ref(99));
    EXPECT_EQ(missing->ownHash(), -1);
    // Both own hashes are -1 and there are no children, so the tree hashes agree although the
    // object numbers differ.
    EXPECT_EQ(missing->treeHash(), alsoMissing->treeHash());
}

TEST_F(HashedTree, PostOrderPutsLeavesFirstAndHashesStayOnceRead)
{
    const auto root = HashedTreeNode::make(ref(10));
    const auto child = root->add(ref(12));
    const auto grandchild = child->add(ref(14));
    EXPECT_EQ(grandchild->parentNode(), child);
    QList<quint32> order;
    for (const auto &[reference, hash] : root->refsAndHashes())
        order.append(reference->objectNumber());
    // Children come before their parent: grandchild 14, child 12, then root 10.
    EXPECT_EQ(order, (QList<quint32>{14, 12, 10}));

    // The hash has to be read before object 12 is changed below; the tree then goes on giving the
    // value it has read.
    const qint64 before = root->treeHash();
    document->objectWithNumber(12, 0, true)->asDictionary()->setObject(u"Kind"_s, QBPDFMakeReference(ref(13)));
    EXPECT_EQ(root->treeHash(), before);
    // 12 and 13 began with equal content, so differing hashes from new nodes prove that the change
    // did reach the document.
    EXPECT_NE(HashedTreeNode::make(ref(12))->ownHash(), HashedTreeNode::make(ref(13))->ownHash());
}

TEST_F(HashedTree, DebugTextSeparatesChildren)
{
    const auto root = HashedTreeNode::make(ref(10));
    EXPECT_TRUE(root->debugDescription().endsWith(u" . Children: \n\t"_s));
    root->add(ref(12));
    root->add(ref(13));
    const QString text = root->debugDescription();
    EXPECT_TRUE(text.startsWith(u"Node of object: "_s));
    // The separator stands between children, so two children give one separator, while the node
    // text appears three times: the root and both children.
    EXPECT_EQ(text.count(u"  ----  \n"_s), 1);
    EXPECT_EQ(text.count(u"Node of object: "_s), 3);
}
