/*
 * Checks two walks over objects joined by references: copying a subtree away from its document,
 * and marking the object numbers that can be reached. The walk tests build a one-page PDF in
 * memory, add objects from number 10 up and start at object 10. A copy comes back as a flat list
 * with the new root first, or as an empty list on failure. Marks are kept in a QBPDFDocMarks
 * table, whose growth has a test of its own.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "support/NestingGuard.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "objects/QBPDFDocMarks.h"

#include <gtest/gtest.h>

namespace {

// Each pair is an object number and its body. No page refers to the added objects, which does not
// matter because the tests fetch them by number.
std::shared_ptr<QBPDFDocument> documentWith(const std::vector<std::pair<quint32, QByteArray>> &objects)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    for (const auto &[number, body] : objects)
        pdf.set(number, body);
    return QBPDFDocument::initWithData(pdf.build());
}

}

TEST(ObjectGraph, DuplicatesSharedTargetsOnceAndDetachesFromTheDocument)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // A and B both name font 11, so a copy made per entry, rather than per target, would produce
    // two fonts.
    pdf.setStream(10, "/Type /XObject /Subtype /Form /BBox [ 0 0 10 10 ] /Resources << /Font << /A 11 0 R /B 11 0 R >> >>",
                  "BT /A 12 Tf ET");
    pdf.set(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const QBPDFArrayList list = qbpdf::ObjectGraph::duplicateSubtreeFor(document->objectWithNumber(10, 0, true));
    ASSERT_FALSE(list.isEmpty());
    ASSERT_EQ(list.first()->objectType(), QBPDFObjectTypeStream);
    const auto count = [&list](QBPDFObjectType type) {
        return std::count_if(list.begin(), list.end(), [type](const QBPDFObjectPtr &o) { return o->objectType() == type; });
    };
    EXPECT_EQ(count(QBPDFObjectTypeReference), 1) << "one new reference for both entries";
    // The stream's own dictionary is not listed as a separate object, or the count would be 4.
    EXPECT_EQ(count(QBPDFObjectTypeDictionary), 3) << "resources, font map and one font";
    EXPECT_EQ(list.first()->objectNumber(), 0u);
    const auto fonts = list.first()->resolvedDictionary()->object(u"Resources"_qs)->resolvedDictionary()->object(u"Font"_qs);
    const QBPDFDictionaryMap entries = fonts->dictionaryValue();
    EXPECT_EQ(entries.value(u"A"_qs), entries.value(u"B"_qs));
    // Both entries share one reference, and it leads to the copied font rather than to the
    // document's object 11.
    EXPECT_NE(entries.value(u"A"_qs)->resolvedObject(), document->objectWithNumber(11, 0, true));
    EXPECT_EQ(std::static_pointer_cast<QBPDFObjectStream>(list.first())->storedBytes(), "BT /A 12 Tf ET");
}

TEST(ObjectGraph, DuplicatingACycleFailsWithTheLogLine)
{
    const auto document = documentWith({{10, "<< /Me 10 0 R >>"}});
    ASSERT_TRUE(document);
    LogCapture log;
    // Object 10 refers to itself, so following references would never end. The whole copy is given
    // up, with no partial list, and the log tells both the cause and the failed copy.
    EXPECT_TRUE(qbpdf::ObjectGraph::duplicateSubtreeFor(document->objectWithNumber(10, 0, true)).isEmpty());
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"Circular reference to object"_qs));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"Error encountered while attempting to duplicate subtree of object"_qs));
}

TEST(ObjectGraph, DuplicatingAChainOfReferencesPastTheNestingLimitFails)
{
    // Each object of the chain holds a reference to the next one: 2 levels per object.
    for (const int length : {100, 200}) {
        SCOPED_TRACE(length);
        std::vector<std::pair<quint32, QByteArray>> chain;
        for (quint32 number = 10; number < quint32(10 + length); ++number)
            chain.emplace_back(number, "[ " + QByteArray::number(number + 1) + " 0 R ]");
        // Ends the chain, so that the last reference has a target. With length 100, objects 10 to
        // 109 are arrays and 110 is this string.
        chain.emplace_back(10 + length, "(end)");
        const auto document = documentWith(chain);
        ASSERT_TRUE(document);
        LogCapture log;
        const QBPDFArrayList list = qbpdf::ObjectGraph::duplicateSubtreeFor(document->objectWithNumber(10, 0, true));
        // 100 objects make 200 levels, within the limit of 256, and the copy succeeds. 200 objects
        // make 400 levels, and it must fail with an empty list and the log line.
        const bool tooDeep = 2 * length > qbpdf::detail::kMaxNestingDepth;
        EXPECT_EQ(list.isEmpty(), tooDeep);
        EXPECT_EQ(log.lines().join(u'\n').contains(u"Objects nested more than 256 levels deep"_qs), tooDeep);
    }
}

TEST(ObjectGraph, MarkingFollowsReferencesOnceAndSkipsNoMarkValues)
{
    // 10 leads to 11, which leads to 12 and back to 10, so the walk must not enter a marked object
    // again. Object 14 can be reached only through Skip.
    const auto document = documentWith({{10, "<< /Next 11 0 R /Skip << /X 14 0 R >> >>"}, {11, "[ 12 0 R 10 0 R ]"}, {12, "(leaf)"}, {14, "7"}});
    ASSERT_TRUE(document);
    const auto start = document->objectWithNumber(10, 0, true);
    const auto skipped = start->resolvedDictionary()->dictionaryValue().value(u"Skip"_qs);
    // Added to the flags already set. It stops the walk at this dictionary, which leaves 14 behind
    // it unmarked.
    skipped->setFlags(skipped->flags() | qbpdf::ObjectFlagNoMark);
    QBPDFDocMarks marks(4);
    qbpdf::ObjectGraph::markSubobjects(QBPDFMakeReference(start), marks);
    for (quint32 number : {10u, 11u, 12u})
        EXPECT_TRUE(marks.isMark1ForObjectNumber(number)) << number;
    EXPECT_TRUE(marks.isMark0ForObjectNumber(14));
}

TEST(ObjectGraph, MarksGrowOnDemandButNotPastTheLargestObjectNumber)
{
    QBPDFDocMarks marks(2);
    // The table holds twice the number it is given: 2 makes 4 here, and marking 1000 makes 2000
    // below.
    EXPECT_EQ(marks.currentSize(), 4u);
    // A number past the end of the table reads as unmarked.
    EXPECT_TRUE(marks.isMark0ForObjectNumber(1000));
    marks.mark1ForObjectNumber(1000);
    EXPECT_TRUE(marks.isMark1ForObjectNumber(1000));
    EXPECT_EQ(marks.currentSize(), 2000u);
    // Too large for an object number, so the table does not grow for it. Such a number must not
    // read as unmarked either, unlike 1000 above.
    marks.mark1ForObjectNumber(4000000000u);
    EXPECT_EQ(marks.currentSize(), 2000u);
    EXPECT_FALSE(marks.isMark0ForObjectNumber(4000000000u)) << "damage is never collected";
}
