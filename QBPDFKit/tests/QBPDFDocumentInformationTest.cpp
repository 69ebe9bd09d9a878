/*
 * Reads the document information and the trailer's ID strings, and checks that changes to them
 * survive writing. After a change, a test opens the bytes from changedDocData as a new document,
 * so that the result is judged by what was written and not by what the first object holds in
 * memory.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "support/PdfBuilder.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<QBPDFDocument> open(const QByteArray &bytes)
{
    const auto document = QBPDFDocument::initWithData(bytes);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is reported
    // here and the null pointer still goes back.
    EXPECT_TRUE(document);
    return document;
}

}

TEST(QBPDFDocumentInformation, ReadsStringsDatesAndStringLists)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /Title (Report) /CreationDate (D:20200102030405Z) /Keywords [(a) (b) 3] /Trapped /False >>");
    pdf.setTrailer("/Root 1 0 R /Info 20 0 R /FolvexVersion (5.6)");
    const auto attributes = open(pdf.build())->documentAttributes();
    // Trapped holds a name, which is neither string, date nor list of strings, so it is left out.
    // The map gives its keys in sorted order.
    EXPECT_EQ(attributes.keys(), (QStringList{u"CreationDate"_qs, u"Keywords"_qs, u"Title"_qs}));
    EXPECT_EQ(attributes.value(u"Title"_qs), QVariant(u"Report"_qs));
    EXPECT_EQ(attributes.value(u"CreationDate"_qs).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    // The number 3 is dropped from the list, while the strings around it stay.
    EXPECT_EQ(attributes.value(u"Keywords"_qs).toStringList(), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(open(pdf.build())->folvexVersion(), u"5.6"_qs);
    EXPECT_FALSE(open(PdfBuilder::withPages(1).build())->folvexVersion());
}

TEST(QBPDFDocumentInformation, WritingReplacesTheOldestInfoFoundAndSurvivesARewrite)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /Title (Old) /Producer (P) >>");
    pdf.setTrailer("/Root 1 0 R /Info 20 0 R");
    pdf.startUpdate();
    pdf.set(21, "<< /Unrelated true >>");
    // The newest trailer names no Info, so the entry has to be found through the older section.
    pdf.setTrailer("/Root 1 0 R");
    const auto document = open(pdf.build());
    EXPECT_EQ(document->documentAttributes().value(u"Producer"_qs), QVariant(u"P"_qs));
    document->setDocumentAttributes({{u"Title"_qs, u"New"_qs}});
    const auto reread = open(document->changedDocData());
    // Setting attributes replaces the whole dictionary: Producer was not passed in again and is
    // gone.
    EXPECT_EQ(reread->documentAttributes(), (QVariantMap{{u"Title"_qs, u"New"_qs}}));
}

TEST(QBPDFDocumentInformation, WritingWithoutAnyInfoCreatesOne)
{
    const auto document = open(PdfBuilder::withPages(1).build());
    EXPECT_TRUE(document->documentAttributes().isEmpty());
    const QDateTime when(QDate(2021, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    // The number under the last key is of no kind that is written, so that key must be missing
    // afterwards.
    document->setDocumentAttributes({{u"Author"_qs, u"Me"_qs}, {u"ModDate"_qs, when}, {u"Ignored"_qs, 3}});
    const auto reread = open(document->changedDocData());
    const QVariantMap attributes = reread->documentAttributes();
    EXPECT_EQ(attributes.value(u"Author"_qs), QVariant(u"Me"_qs));
    EXPECT_EQ(attributes.value(u"ModDate"_qs).toDateTime(), when);
    EXPECT_FALSE(attributes.contains(u"Ignored"_qs));
}

TEST(DocumentIdentifiers, IdentifiersComeFromTheTrailer)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.setTrailer("/Root 1 0 R /ID [<000102030405060708090A0B0C0D0E0F10> <FF>]");
    const auto document = open(pdf.build());
    // The first ID string has 17 bytes; originalID stops after 16, while permanentID below keeps
    // the final 10.
    EXPECT_EQ(document->originalID(), u"000102030405060708090A0B0C0D0E0F"_qs);
    EXPECT_EQ(document->permanentID(), u"000102030405060708090A0B0C0D0E0F10"_qs);
    EXPECT_EQ(document->modifiedID().size(), 32); // renewed on every open
    EXPECT_FALSE(document->addIDIfNecessary());

    const auto withoutID = open(PdfBuilder::withPages(1).build());
    EXPECT_EQ(withoutID->originalID(), QString());
    EXPECT_FALSE(withoutID->permanentID());
    EXPECT_TRUE(withoutID->addIDIfNecessary());
    // The ID added by the first call already counts as present, so the second has nothing to do.
    EXPECT_FALSE(withoutID->addIDIfNecessary());
    // The queries read the trailer: the new ID shows after the document is written and read back.
    const auto reread = open(withoutID->changedDocData());
    EXPECT_EQ(reread->originalID().size(), 32);
    // A new ID is 16 bytes long, so cutting at 16 takes nothing away and both queries agree.
    EXPECT_EQ(*reread->permanentID(), reread->originalID());
}
