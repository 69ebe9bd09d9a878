/*
 * Checks how a document keeps objects it knows by place but has not parsed: a number, a
 * generation, an offset into shared bytes, and flags. setUnreadObject and setUnreadObjects record
 * such places, referenceWithNumber or objectWithNumber turns one into a full entry on first use,
 * and fullReferenceWithNumber tells the two states apart because it returns null while the object
 * is unread. All but one of the tests fill an empty document by hand, so the counts they expect
 * follow from their own calls; the other opens a built PDF.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/SourceObject.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

// "N 0 obj" bodies laid end to end; the offsets of their bodies.
struct ObjectText
{
    QBPDFSharedBytes bytes;
    QList<quint64> bodies;
};

// With the values 42 and << /A 7 >>, the header "1 0 obj " takes 8 bytes and "42 endobj" with its
// newline 10, so the bodies start at 8 and 26. The header says 1 throughout: the tests register
// the offsets under numbers of their own, and reading starts behind the header.
ObjectText objectText(const QList<QByteArray> &values)
{
    QByteArray text;
    QList<quint64> bodies;
    for (const QByteArray &value : values) {
        text += "1 0 obj ";
        bodies.append(quint64(text.size()));
        text += value + " endobj\n";
    }
    return {std::make_shared<const QByteArray>(text), bodies};
}

} // namespace

TEST(ObjectStoreUnreadObjects, AnUnreadObjectBecomesAFullEntryWhenFirstLookedUp)
{
    const auto document = QBPDFDocument::create();
    const ObjectText text = objectText({"42", "<< /A 7 >>"});
    qbpdf::documentDetail(*document).setUnreadObject(3, 0, text.bodies[0], text.bytes, 0);
    qbpdf::documentDetail(*document).setUnreadObject(4, 0, text.bodies[1], text.bytes, 0);
    // One more than the highest number, 4, whatever gaps lie below it; objectEntryCount counts the
    // two objects themselves.
    EXPECT_EQ(document->objectCount(), 5u);
    EXPECT_TRUE(qbpdf::documentDetail(*document).hasObject(3, 0));
    EXPECT_FALSE(qbpdf::documentDetail(*document).hasObject(3, 1));
    EXPECT_EQ(qbpdf::documentDetail(*document).fullReferenceWithNumber(3, 0), nullptr) << "still unread";
    EXPECT_EQ(document->objectEntryCount(), 2);

    // This lookup makes the entry; fullReferenceWithNumber then hands out the same one, not a
    // second copy.
    const auto entry = qbpdf::documentDetail(*document).referenceWithNumber(3, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(qbpdf::documentDetail(*document).fullReferenceWithNumber(3, 0), entry);
    EXPECT_EQ(document->objectWithNumber(3, 0, true)->longLongValue(), 42);
    // A reference read from text finds the unread object through the store.
    const auto read = QBPDFObjectReference::referenceWithPtr("4 0 R", qbpdf::objectHolder(document));
    EXPECT_EQ(read->resolvedDictionary()->integerFor(QStringLiteral("A")), 7);
    EXPECT_EQ(document->objectEntryCount(), 2);
}

TEST(ObjectStoreUnreadObjects, RegisteredObjectsWinAndListingsHoldEveryObject)
{
    const auto document = QBPDFDocument::create();
    const ObjectText text = objectText({"1", "2", "3"});
    document->setObject(QBPDFMakeIntegerWithID(99, qbpdf::objectHolder(document), 2, 0), 2, 0);
    qbpdf::documentDetail(*document).setUnreadObject(2, 0, text.bodies[1], text.bytes, 0); // the registered one stays
    qbpdf::documentDetail(*document).setUnreadObject(1, 0, text.bodies[0], text.bytes, 0);
    qbpdf::documentDetail(*document).setUnreadObject(5, 1, text.bodies[2], text.bytes, 0);
    // A number far beyond the others costs one entry, not a table up to it.
    qbpdf::documentDetail(*document).setUnreadObject(4'000'000'000u, 0, text.bodies[2], text.bytes, 0);
    document->setObject(QBPDFMakeIntegerWithID(7, qbpdf::objectHolder(document), 1, 0), 1, 0); // replaces the unread one

    EXPECT_EQ(document->objectEntryCount(), 4);
    EXPECT_EQ(document->objectCount(), 4'000'000'001u);
    QList<qint64> values;
    for (const QBPDFObjectPtr &object : document->allObjectsSorted(true, true))
        values.append(object->longLongValue());
    // In order of number: object 1 replaced by 7, object 2 kept at 99, then 5 1 and 4000000000,
    // which both point at the third body.
    EXPECT_EQ(values, (QList<qint64>{7, 99, 3, 3}));
    EXPECT_EQ(document->generations(), (QList<quint32>{0, 1}));
}

TEST(ObjectStoreUnreadObjects, OpeningReadsNoObjectStreamAndNoObjectNobodyAskedFor)
{
    PdfBuilder pdf = PdfBuilder::withPages(4);
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.setCompressed(20, "<< /Kept 20 >>");
    pdf.setCompressed(21, "<< /Kept 21 >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pages().size(), 4);
    EXPECT_FALSE(qbpdf::documentDetail(*document).hasObject(20, 0)) << "its object stream is not read yet";
    // An object counts as unread when the store knows it but has no full entry for it. Neither
    // question creates an entry, so the loop does not change what it measures.
    qsizetype unread = 0;
    for (quint32 number = 1; number < 20; ++number)
        unread += qbpdf::documentDetail(*document).hasObject(number, 0) && !qbpdf::documentDetail(*document).fullReferenceWithNumber(number, 0);
    EXPECT_GT(unread, 0) << "the content streams were never asked for";

    const auto kept = document->objectWithNumber(21, 0, true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->asDictionary()->integerFor(QStringLiteral("Kept")), 21);
    EXPECT_TRUE(qbpdf::documentDetail(*document).hasObject(20, 0)) << "read with its object stream";
    EXPECT_EQ(document->allObjectsSorted(false, false).size(), document->objectEntryCount());
}

TEST(ObjectStoreUnreadObjects, AnUnreadObjectsSourceIsTakenWithoutAnEntry)
{
    const auto document = QBPDFDocument::create();
    const ObjectText text = objectText({"<< /Next 4 0 R >>", "(four)", "<< /Broken 0 0 R >>"});
    qbpdf::documentDetail(*document).setUnreadObject(3, 0, text.bodies[0], text.bytes, 0);
    qbpdf::documentDetail(*document).setUnreadObject(4, 0, text.bodies[1], text.bytes, 0);
    qbpdf::documentDetail(*document).setUnreadObject(5, 0, text.bodies[2], text.bytes, 0);

    std::vector<std::pair<quint32, quint32>> references;
    const auto source = qbpdf::documentDetail(*document).unreadObjectSource(3, 0, &references);
    ASSERT_TRUE(source);
    // The three refused calls below must leave this list as it is, neither adding the 0 0 R of
    // object 5 nor emptying it, which the final size of 1 confirms.
    EXPECT_EQ(references, (std::vector<std::pair<quint32, quint32>>{{4, 0}}));
    EXPECT_EQ(qbpdf::documentDetail(*document).fullReferenceWithNumber(3, 0), nullptr) << "still unread";
    QByteArray written;
    // The number and generation come from the caller, so the text says 3 0 obj although the header
    // in the bytes says 1 0 obj.
    source->appendIndirectObject(written, 3, 0, "\n");
    EXPECT_EQ(written, "3 0 obj\n<< /Next 4 0 R >>\nendobj\n");

    // Text the parser must mend, and an object with an entry, give none.
    EXPECT_FALSE(qbpdf::documentDetail(*document).unreadObjectSource(5, 0, &references));
    // This lookup gives object 4 an entry, which is what makes the next call return nothing;
    // object 9 was not registered at all.
    qbpdf::documentDetail(*document).referenceWithNumber(4, 0);
    EXPECT_FALSE(qbpdf::documentDetail(*document).unreadObjectSource(4, 0, &references));
    EXPECT_FALSE(qbpdf::documentDetail(*document).unreadObjectSource(9, 0, &references));
    EXPECT_EQ(references.size(), 1u);
}

TEST(ObjectStoreUnreadObjects, PlacesTooFarOrFlagsTooManyForTheCompactTableStayExact)
{
    // Offsets are kept in 40 bits and flags in 4 in the table by number: others are kept apart.
    const auto document = QBPDFDocument::create();
    const ObjectText text = objectText({"42", "(far)"});
    // Cut to 40 bits, this offset would become 26, the true place of (far), so a lost high bit
    // would look like a valid entry. The bytes hold nothing that far out, which is why the test
    // asks for the offset and does not resolve the object.
    const quint64 far = (quint64(1) << 40) + text.bodies[1];
    // The fifth bit, the lowest that four bits of flags cannot hold.
    const quint8 unknownFlag = 0x10;
    qbpdf::documentDetail(*document).setUnreadObject(3, 0, text.bodies[0], text.bytes, qbpdf::ObjectFlagFromObjectStream);
    qbpdf::documentDetail(*document).setUnreadObject(4, 0, far, text.bytes, 0);
    qbpdf::documentDetail(*document).setUnreadObject(5, 0, text.bodies[0], text.bytes, unknownFlag);
    EXPECT_EQ(document->objectEntryCount(), 3);

    const auto compact = qbpdf::documentDetail(*document).referenceWithNumber(3, 0);
    const auto beyond = qbpdf::documentDetail(*document).referenceWithNumber(4, 0);
    const auto flagged = qbpdf::documentDetail(*document).referenceWithNumber(5, 0);
    ASSERT_TRUE(compact && beyond && flagged);
    EXPECT_EQ(compact->offset(), text.bodies[0]);
    EXPECT_EQ(compact->flags() & qbpdf::ObjectFlagFromObjectStream, qbpdf::ObjectFlagFromObjectStream);
    EXPECT_EQ(compact->resolvedObject()->longLongValue(), 42);
    EXPECT_EQ(beyond->offset(), far);
    EXPECT_EQ(flagged->offset(), text.bodies[0]);
    EXPECT_EQ(document->objectEntryCount(), 3);
}

TEST(ObjectStoreUnreadObjects, ABatchRegistersInOrderAndSkipsWhatHasAnEntry)
{
    const auto document = QBPDFDocument::create();
    const ObjectText text = objectText({"10", "20", "30", "40", "50"});
    document->setObject(QBPDFMakeIntegerWithID(99, qbpdf::objectHolder(document), 2, 0), 2, 0);
    qbpdf::documentDetail(*document).setUnreadObject(3, 0, text.bodies[4], text.bytes, 0);
    // Less room than the numbers need: the table grows past it.
    qbpdf::documentDetail(*document).reserveUnreadObjects(2);
    // Of the eight placements four are taken: 1 0, 5 3, 9 0 and 4000000000 0. With objects 2 and 3
    // from before, that makes the six entries expected below.
    const std::vector<qbpdf::UnreadPlacement> batch{
        {1, 0, text.bodies[0]}, {1, 0, text.bodies[1]}, // the first of a repeated number wins
        {2, 0, text.bodies[1]},                         // registered already
        {3, 0, text.bodies[1]},                         // unread already
        {0, 0, text.bodies[1]},                         // no object
        {5, 3, text.bodies[2]},                         // another generation
        {9, 0, text.bodies[3]},
        {4'000'000'000u, 0, text.bodies[3]}};
    qbpdf::documentDetail(*document).setUnreadObjects(batch, text.bytes, 0);

    EXPECT_EQ(document->objectCount(), 4'000'000'001u);
    const std::vector<std::tuple<quint32, quint32, qint64>> expected{
        {1, 0, 10}, {2, 0, 99}, {3, 0, 50}, {5, 3, 30}, {9, 0, 40}, {4'000'000'000u, 0, 40}};
    for (const auto &[number, generation, value] : expected) {
        const QBPDFObjectPtr object = document->objectWithNumber(number, generation, true);
        ASSERT_TRUE(object) << number;
        EXPECT_EQ(object->longLongValue(), value) << number;
    }
    // Registering 5 3 must not make 5 0 known: number and generation together name an object.
    EXPECT_FALSE(qbpdf::documentDetail(*document).hasObject(5, 0));
    EXPECT_EQ(document->objectEntryCount(), 6);
}

TEST(ObjectStoreUnreadObjects, ABatchWhoseObjectsAllHaveEntriesKeepsNoneOfItsBytes)
{
    const auto document = QBPDFDocument::create();
    const ObjectText registered = objectText({"1"});
    qbpdf::documentDetail(*document).setUnreadObject(1, 0, registered.bodies[0], registered.bytes, 0);
    const ObjectText other = objectText({"2", "3"});
    // Number 1 has an entry already and number 0 names no object, so neither placement is taken.
    const std::vector<qbpdf::UnreadPlacement> batch{{1, 0, other.bodies[0]}, {0, 0, other.bodies[1]}};
    qbpdf::documentDetail(*document).setUnreadObjects(batch, other.bytes, 0);
    // The local variable is the one owner: a store that kept the bytes of a batch it took nothing
    // from would raise the count to 2 and keep the memory alive for no object.
    EXPECT_EQ(other.bytes.use_count(), 1);
    qbpdf::documentDetail(*document).setUnreadObjects({}, other.bytes, 0);
    EXPECT_EQ(other.bytes.use_count(), 1);
    // The first body stays in use; a 2 here would mean that the batch had replaced it.
    EXPECT_EQ(document->objectWithNumber(1, 0, true)->longLongValue(), 1);
}
