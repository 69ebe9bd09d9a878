/*
 * Pairs objects of two documents with free-standing dictionaries in one table, then checks the
 * table from two sides: lookup by document position, generation and number, and the text of
 * debugTranslations(). Both order the documents by the address of their holder, so the expected
 * position is worked out at run time and used for the lookups and the line checks alike.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include "objects/ObjectTranslation.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QBPDFObjectTranslationTable, EntriesAreFoundByDocumentPositionAndListedInOrder)
{
    const auto first = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    const auto second = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    ASSERT_TRUE(first && second);
    const auto page = QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Page"_s)}});
    const auto font = QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Font"_s)}, {u"Subtype"_s, QBPDFMakeName(u"Type1"_s)}});
    const auto other = QBPDFMakeDictionary({});
    qbpdf::ObjectTranslation::Table table;
    // Entered out of order: the listing sorts numbers within a generation.
    table.enter(first->objectWithNumber(4, 0, true), page);
    table.enter(first->objectWithNumber(2, 0, true), font);
    // Number 4 is entered for both documents, so a lookup that ignored the document would mix them
    // up.
    table.enter(second->objectWithNumber(4, 0, true), other);

    const bool firstComesFirst = first->objectWithNumber(4, 0, true)->holder().get()
                                 < second->objectWithNumber(4, 0, true)->holder().get();
    // Either document may have the lower address, so the other one sits at 1 - firstIndex.
    const qsizetype firstIndex = firstComesFirst ? 0 : 1;
    EXPECT_EQ(table.objectForDocumentIndex(firstIndex, 0, 4), page);
    EXPECT_EQ(table.objectForDocumentIndex(firstIndex, 0, 2), font);
    EXPECT_EQ(table.objectForDocumentIndex(1 - firstIndex, 0, 4), other);
    // Each tuple misses in one part: number 3 was not entered, generation 1 is unused, and
    // positions 2 and -1 lie outside the two documents.
    for (const auto &[index, generation, number] : {std::tuple{firstIndex, 0u, 3u}, std::tuple{firstIndex, 1u, 4u},
                                                     std::tuple{qsizetype(2), 0u, 4u}, std::tuple{qsizetype(-1), 0u, 4u}})
        EXPECT_FALSE(table.objectForDocumentIndex(index, generation, number)) << index << ' ' << generation << ' ' << number;

    const QStringList lines = table.debugTranslations().split(u'\n');
    ASSERT_EQ(lines.size(), 14) << qPrintable(table.debugTranslations());
    EXPECT_TRUE(lines.first().startsWith(u"<qbpdf::ObjectTranslation::Table 0x"_s));
    EXPECT_TRUE(lines.first().endsWith(u"> {"_s));
    const qsizetype block = firstComesFirst ? 1 : 6;
    EXPECT_TRUE(lines[block].startsWith(u"  %1 <document 0x"_s.arg(firstIndex)));
    EXPECT_EQ(lines[block + 1], u"    generation 0 {"_s);
    EXPECT_TRUE(lines[block + 2].startsWith(u"      2 0x"_s));
    EXPECT_TRUE(lines[block + 2].endsWith(u" /Font /Type1"_s));
    EXPECT_TRUE(lines[block + 2].contains(font->objectID()));
    EXPECT_TRUE(lines[block + 3].endsWith(u" /Page"_s));
    EXPECT_EQ(lines[12], u"  added objects: 3"_s);
    EXPECT_EQ(lines.last(), u"}"_s);
    EXPECT_EQ(qbpdf::ObjectTranslation::Table().debugTranslations().count(u'\n'), 2);
}
